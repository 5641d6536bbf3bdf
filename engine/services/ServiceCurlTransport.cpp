// The online service's wire natively: libcurl on two worker threads, one for the requests (one at a
// time, in order), one for the event stream of "adtype".
#include "engine/services/ServiceTransport.h"

#if VELMORA_HAVE_CURL
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/services/ServiceClient.h"
#endif

namespace engine {

#if VELMORA_HAVE_CURL

namespace {

// What Collect gathers for one request. tooLarge lets Perform tell a transfer that Collect ended
// from a network failure.
struct Body {
  std::string text;
  size_t limit = 0;
  bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  Body* body = static_cast<Body*>(user);
  const size_t n = size * count;
  // Checked before appending, so text never grows past limit; an answer of exactly limit bytes
  // still passes.
  if (body->text.size() + n > body->limit) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->text.append(data, n);
  return n;
}

// libcurl's global setup has to be done before the handles are made, and once for the process
// however many transports there are.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlTransport final : public IServiceTransport {
 public:
  explicit CurlTransport(ServiceClient& client) : client_(client) {
    InitCurlOnce();
    // The threads start in the body, not in the initializer list, because mutex_, wake_ and stop_
    // are declared after them and must exist before either thread runs.
    worker_ = std::thread([this] { Run(); });
    follower_ = std::thread([this] { Follow(); });
  }

  ~CurlTransport() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex so that a thread which has just seen it false is already waiting when
      // the notify comes; otherwise it would sleep out its full wait and hold up the join.
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    follower_.join();
  }

  void Wake() override {
    { std::lock_guard<std::mutex> lock(mutex_); }  // a worker between its check and its wait sees it
    wake_.notify_all();
  }
  void Pump() override {}
  bool CanWait() const override { return true; }

 private:
  void Common(CURL* curl) const {
    const ServiceOptions& options = client_.Options();
    // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout * 1000));
    // The certificate and the host name are checked (libcurl's defaults, said here so they stay).
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR,
                     client_.Address().kind == DatabaseAddress::Kind::Https ? "https" : "http");
    // A redirect comes back as an answer with its own 3xx status instead of being followed.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Closing the database does not wait for a slow answer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // libcurl calls this only while NOPROGRESS is 0, hence the line above.
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Abort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  }

  // Any value but 0 makes libcurl abort the transfer. It is called during quiet spells too, so
  // even a silent event stream ends soon after stop_ is set.
  static int Abort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransport*>(user)->stop_ ? 1 : 0;
  }

  ServiceAnswer Perform(CURL* curl, const ServiceRequest& request) {
    // Clears the options of the previous request but keeps the open connections, so requests in a
    // row can reuse one.
    curl_easy_reset(curl);
    Common(curl);
    Body received;
    received.limit = request.limit;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Limits the whole transfer, connecting included: 5.0 seconds becomes 5000 ms.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(client_.Options().requestTimeout * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string authorization;
    if (!request.token.empty()) {
      authorization = "Authorization: Bearer " + request.token;
      headers = curl_slist_append(headers, authorization.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "PUT") {
      // POSTFIELDS alone would send a POST; this changes the verb and leaves the body as it is.
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
      // libcurl does not copy this buffer, so request must stay alive and unchanged until the
      // transfer is over.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    // The handle refers to the list during the transfer, so it can be freed only now.
    curl_slist_free_all(headers);
    ServiceAnswer answer;
    if (code == CURLE_OK) {
      // Error statuses such as 404 or 503 arrive here too; ServiceClient sorts them out.
      answer.reached = true;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
      answer.body = std::move(received.text);
    } else if (received.tooLarge) {
      // Asked before the curl code is looked at, because the code would only report a failed
      // write.
      answer.tooLarge = true;
      answer.error = "the answer is larger than the " + std::to_string(request.limit) + " bytes it may have";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      answer.error = "timed out";
    } else {
      answer.error = curl_easy_strerror(code);
    }
    return answer;
  }

  void Run() {
    CURL* curl = curl_easy_init();
    while (true) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        const double retryAt = client_.RetryAt();
        const double now = ServiceClient::Now();
        // With a retry due at 10.5 and the clock at 10.25 the wait is 0.25 s; an overdue retry
        // waits 0. With nothing to retry the thread looks again after a second at the latest.
        const double wait = retryAt > 0 ? std::max(0.0, retryAt - now) : 1.0;
        wake_.wait_for(lock, std::chrono::duration<double>(wait),
                       [&] { return stop_ || client_.HasQueued(); });
        if (stop_) break;
      }
      ServiceRequest request;
      // Runs without mutex_, so Wake and the destructor are not blocked by a slow transfer. Each
      // Done frees the client to give the next request, until the queue is empty or a delay
      // begins.
      while (!stop_ && client_.Next(ServiceClient::Now(), request)) {
        ServiceAnswer answer = Perform(curl, request);
        client_.Done(answer, ServiceClient::Now());
      }
    }
    curl_easy_cleanup(curl);
  }

  struct Stream {
    CurlTransport* transport;
    bool ok = true;
  };

  static size_t OnEvent(char* data, size_t size, size_t count, void* user) {
    Stream* stream = static_cast<Stream*>(user);
    const size_t n = size * count;
    // Returning 0 for a chunk that has bytes makes libcurl end the stream, after which Follow
    // opens a new one.
    if (!stream->transport->client_.StreamBytes(data, n)) return 0;
    return n;
  }

  // Opens the stream again and again until stop_. StreamBytes and StreamEnded are both called on
  // this thread, so a stream's leftovers are cleared before the next one adds bytes.
  void Follow() {
    CURL* curl = curl_easy_init();
    while (true) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (stop_) break;
        // Until someone calls FollowAdtype no connection is made; the flag is looked at every 100
        // ms, or sooner after a Wake.
        if (!client_.Following()) {
          wake_.wait_for(lock, std::chrono::milliseconds(100));
          continue;
        }
      }
      curl_easy_reset(curl);
      // No total timeout is set after this, unlike in Perform, since a healthy stream has no end.
      Common(curl);
      Stream stream{this};
      const std::string url = client_.StreamUrl();
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnEvent);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stream);
      // The service says something every 15 s; a stream silent for 40 s is gone.
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 40L);
      const double started = ServiceClient::Now();
      // Blocks for as long as the stream lives. The result is not needed: however it ended,
      // StreamEnded decides the pause from how long it ran.
      curl_easy_perform(curl);
      const double wait = client_.StreamEnded(ServiceClient::Now() - started);
      std::unique_lock<std::mutex> lock(mutex_);
      // The condition looks only at stop_, so a Wake meant for the request thread does not cut the
      // pause short.
      wake_.wait_for(lock, std::chrono::duration<double>(wait), [&] { return stop_.load(); });
    }
    curl_easy_cleanup(curl);
  }

  // Not owned: the client must outlive the transport, as both threads use it until they are
  // joined.
  ServiceClient& client_;
  std::thread worker_;
  std::thread follower_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Atomic because Abort and the inner loop of Run read it without holding mutex_.
  std::atomic<bool> stop_{false};
};

}  // namespace

std::unique_ptr<IServiceTransport> MakeServiceTransport(ServiceClient& client, std::string&) {
  return std::make_unique<CurlTransport>(client);
}

#elif !defined(__EMSCRIPTEN__)

// Used when the build has neither libcurl nor a browser; the caller gets null and the reason in
// error.
std::unique_ptr<IServiceTransport> MakeServiceTransport(ServiceClient&, std::string& error) {
  error = "this build has no HTTPS client";
  return nullptr;
}

#endif

}  // namespace engine
