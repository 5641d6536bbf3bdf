// The online service's wire in the browser: fetch for the requests, EventSource for the stream of
// "adtype". The page has no threads, so nothing here waits: a request is started from Pump, its answer
// lands in a JavaScript table when the browser has it, and a later Pump takes it to the client.
#include "engine/services/ServiceTransport.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

#include "engine/services/ServiceClient.h"

namespace {

// clang-format off
// The answers by request serial and the event sources by transport, kept on the module.
EM_JS(int, velmora_net_available, (), {
  return typeof fetch === "function" && typeof EventSource === "function" && typeof AbortController === "function" &&
                 typeof TextDecoder === "function"
             ? 1
             : 0;
});

// The token goes in the Authorization header (the service's preflight allows it); no cookie, no
// redirect, no cache. Only a PUT carries a body and its Content-Type, so a read needs no preflight.
EM_JS(void, velmora_net_send,
      (int serial, const char* method, const char* url, const char* body, const char* token, double limit,
       double timeoutMs),
      {
        var net = Module.velmoraNet || (Module.velmoraNet = {answers : {}, dropped : {}, sources : {}});
        var m = UTF8ToString(method);
        var t = UTF8ToString(token);
        var headers = {};
        var init = {method : m, headers : headers, credentials : "omit", redirect : "error", cache : "no-store"};
        if (m === "PUT") {
          headers["Content-Type"] = "application/json";
          init.body = UTF8ToString(body);
        }
        if (t) headers["Authorization"] = "Bearer " + t;
        var abort = new AbortController();
        init.signal = abort.signal;
        var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
        var answer = function(a) {
          clearTimeout(timer);
          if (net.dropped[serial]) {
            delete net.dropped[serial];
            return;
          }
          net.answers[serial] = a;
        };
        fetch(UTF8ToString(url), init)
            .then(function(response) {
              var length = Number(response.headers.get("Content-Length"));
              if (length > limit) {
                abort.abort();
                return answer({state : 2, status : response.status, text : ""});
              }
              return response.arrayBuffer().then(function(bytes) {
                if (bytes.byteLength > limit) return answer({state : 2, status : response.status, text : ""});
                answer({state : 1, status : response.status, text : new TextDecoder().decode(bytes)});
              });
            })
            .catch(function(e) {
              if (net.answers[serial]) return;
              answer({
                state : 0,
                status : 0,
                text : abort.signal.aborted ? "timed out" : "no answer: " + ((e && e.message) || String(e))
              });
            });
      });

// -1 while the answer is not there; otherwise 0 (not reached), 1 (an HTTP answer) or 2 (too large),
// the status at *status and the body (or the reason) in *text, to be freed.
EM_JS(int, velmora_net_take, (int serial, int* status, char** text), {
  var net = Module.velmoraNet;
  var a = net && net.answers[serial];
  if (!a) return -1;
  delete net.answers[serial];
  HEAP32[status >> 2] = a.status;
  var size = lengthBytesUTF8(a.text) + 1;
  var p = _malloc(size);
  stringToUTF8(a.text, p, size);
  HEAP32[text >> 2] = p;
  return a.state;
});

EM_JS(void, velmora_net_drop, (int serial), {
  var net = Module.velmoraNet;
  if (!net) return;
  if (net.answers[serial])
    delete net.answers[serial];
  else
    net.dropped[serial] = true;
});

// The stream closes itself on any error; the client decides when to open it again.
EM_JS(void, velmora_net_follow, (int id, const char* url, int maxEvent), {
  var net = Module.velmoraNet || (Module.velmoraNet = {answers : {}, dropped : {}, sources : {}});
  var old = net.sources[id];
  if (old) old.source.close();
  var entry = {source : new EventSource(UTF8ToString(url)), events : [], open : true};
  net.sources[id] = entry;
  entry.source.onmessage = function(e) {
    var data = String(e.data);
    if (data.length > maxEvent) return;
    if (entry.events.length >= 16) entry.events.shift();  // only the latest values matter
    entry.events.push(data);
  };
  entry.source.onerror = function() {
    entry.source.close();
    entry.open = false;
  };
});

// The next event's data (to be freed), or null; *open says whether the stream still runs.
EM_JS(char*, velmora_net_event, (int id, int* open), {
  var net = Module.velmoraNet;
  var entry = net && net.sources[id];
  HEAP32[open >> 2] = entry && entry.open ? 1 : 0;
  if (!entry || entry.events.length == 0) return 0;
  var data = entry.events.shift();
  var size = lengthBytesUTF8(data) + 1;
  var p = _malloc(size);
  stringToUTF8(data, p, size);
  return p;
});

EM_JS(void, velmora_net_close, (int id), {
  var net = Module.velmoraNet;
  var entry = net && net.sources[id];
  if (!entry) return;
  entry.source.close();
  delete net.sources[id];
});

// clang-format on

class FetchTransport final : public engine::IServiceTransport {
 public:
  explicit FetchTransport(engine::ServiceClient& client) : client_(client) {
    static int transports = 0;
    id_ = ++transports;
  }
  ~FetchTransport() override {
    if (inFlight_) velmora_net_drop(serial_);
    velmora_net_close(id_);
  }

  void Wake() override {}
  bool CanWait() const override { return false; }

  void Pump() override {
    const double now = engine::ServiceClient::Now();
    if (inFlight_) {
      int status = 0;
      char* text = nullptr;
      const int state = velmora_net_take(serial_, &status, &text);
      if (state >= 0) {
        inFlight_ = false;
        engine::ServiceAnswer answer;
        answer.reached = state == 1;
        answer.tooLarge = state == 2;
        answer.status = status;
        (answer.reached ? answer.body : answer.error) = text ? text : "";
        if (answer.tooLarge)
          answer.error = "the answer is larger than the " + std::to_string(limit_) + " bytes it may have";
        std::free(text);
        client_.Done(answer, now);
      }
    }
    engine::ServiceRequest request;
    if (!inFlight_ && client_.Next(now, request)) {
      static int serials = 0;
      serial_ = ++serials;
      limit_ = request.limit;
      inFlight_ = true;
      velmora_net_send(serial_, request.method.c_str(), request.url.c_str(), request.body.c_str(),
                       request.token.c_str(), static_cast<double>(request.limit),
                       client_.Options().requestTimeout * 1000);
    }

    if (!client_.Following()) return;
    int open = 0;
    while (char* data = velmora_net_event(id_, &open)) {
      client_.StreamEvent(data);
      std::free(data);
    }
    if (streaming_ && !open) {
      streaming_ = false;
      reopenAt_ = now + client_.StreamEnded(now - streamStarted_);
    }
    if (!streaming_ && now >= reopenAt_) {
      streaming_ = true;
      streamStarted_ = now;
      velmora_net_follow(id_, client_.StreamUrl().c_str(), 1024);
    }
  }

 private:
  engine::ServiceClient& client_;
  int id_ = 0;
  int serial_ = 0;
  size_t limit_ = 0;
  bool inFlight_ = false;
  bool streaming_ = false;
  double streamStarted_ = 0;
  double reopenAt_ = 0;
};

}  // namespace

namespace engine {

std::unique_ptr<IServiceTransport> MakeServiceTransport(ServiceClient& client, std::string& error) {
  if (!velmora_net_available()) {
    error = "this JavaScript host has no fetch and EventSource (the online service is for the browser page)";
    return nullptr;
  }
  return std::make_unique<FetchTransport>(client);
}

}  // namespace engine

#endif
