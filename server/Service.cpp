/*
 * Runs the online service: it reads the settings, answers HTTP requests from a Redis primary and
 * offers two admin commands. GET and PUT requests pass through ParseApiRequest first, and database
 * work is then done inside RedisPrimary::Run, which lends it the calling thread's connection and
 * replaces that after a failure. A separate thread polls adtype and publishes it with a version
 * number under followMutex_, where the event streams wait for changes. Bind must succeed before
 * Run; Run blocks while serving, and Stop wakes the waiting threads and ends the listening.
 */
#include "server/Service.h"

#include <hiredis/hiredis.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <unordered_map>

#include "engine/Json.h"
#include "engine/services/LeaderboardJson.h"
#include "engine/services/RedisTree.h"
#include "server/Api.h"

namespace velmora::server {

namespace {

using engine::RedisFailure;
using engine::RedisLink;
using engine::RedisReply;

void Say(const std::string& text) {
  std::cerr << "velmora-server: " << text << std::endl;
}

std::string Hex(const unsigned char* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // High half first, then low half, so the byte 175 becomes "af" and the text is always twice as
    // long as the data.
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  return Hex(digest, size);
}

// A fresh secret: 32 random bytes in hex.
std::string NewToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
  return Hex(bytes, sizeof bytes);
}

// Both are hashes of one length, so the time taken says nothing about where they differ.
bool SameHash(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string BearerToken(const httplib::Request& request) {
  const std::string header = request.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  // The match is exact, including case and the one space. A missing header, another scheme and a
  // bare "Bearer " all give an empty string, which the callers treat as no token.
  if (header.compare(0, prefix.size(), prefix) != 0) return "";
  return header.substr(prefix.size());
}

void Answer(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_content(body, "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& error) {
  Answer(response, status, ErrorBody(error));
}

bool ParseInt(const std::string& text, int min, int max, int& out) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number: "12a", " 12" and "+12" all fail, and so does a value
  // outside min to max. out is written only on success, so a refused option keeps its earlier
  // value.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
    return false;
  out = value;
  return true;
}

}  // namespace

// ---- settings ----

bool ReadServiceSettings(const std::vector<std::string>& args, ServiceSettings& out,
                         std::vector<std::string>& rest, std::string& error) {
  // Everything is collected in a local copy that the option setters capture by reference. out is
  // assigned only at the very end, so a failed call leaves it as it was.
  ServiceSettings s;
  struct Option {
    const char* flag;
    const char* env;
    std::function<bool(const std::string&)> set;
    const char* form;
  };
  std::vector<Option> options = {
      {"--listen", "VELMORA_SERVER_LISTEN",
       [&](const std::string& v) {
         std::string why;
         return engine::ParseHostPort(v, s.listenHost, s.listenPort, why);
       },
       "HOST:PORT (port 0: any free port)"},
      {"--redis", "VELMORA_SERVER_REDIS",
       [&](const std::string& v) {
         std::string why;
         // Parsing the address fills the whole of s.redis, so the password taken from the
         // environment is saved and put back. A password written into the address is therefore not
         // used.
         const std::string password = s.redis.password;
         if (!engine::ParseRedisAddress(v, s.redis, why)) return false;
         s.redis.password = password;
         return true;
       },
       "redis://HOST:PORT"},
      {"--sentinels", "VELMORA_SERVER_SENTINELS",
       [&](const std::string& v) {
         s.sentinels.clear();
         size_t begin = 0;
         // Each comma-separated part must be a full HOST:PORT. Port 0 is refused here, unlike for
         // --listen, because a sentinel has to be reached at a known port.
         while (begin <= v.size()) {
           size_t end = v.find(',', begin);
           if (end == std::string::npos) end = v.size();
           std::string host;
           int port = 0;
           std::string why;
           if (!engine::ParseHostPort(v.substr(begin, end - begin), host, port, why) || port == 0)
             return false;
           s.sentinels.emplace_back(host, port);
           begin = end + 1;
         }
         return !s.sentinels.empty();
       },
       "HOST:PORT,HOST:PORT,..."},
      {"--master-name", "VELMORA_SERVER_MASTER_NAME",
       [&](const std::string& v) {
         s.masterName = v;
         return !v.empty() && v.size() < 128;
       },
       "a sentinel master name"},
      {"--tls-cert", "VELMORA_SERVER_TLS_CERT",
       [&](const std::string& v) { return !(s.tlsCert = v).empty(); }, "a PEM file"},
      {"--tls-key", "VELMORA_SERVER_TLS_KEY", [&](const std::string& v) { return !(s.tlsKey = v).empty(); },
       "a PEM file"},
      {"--min-replicas", "VELMORA_SERVER_MIN_REPLICAS",
       [&](const std::string& v) { return ParseInt(v, 0, 16, s.minReplicas); }, "0 to 16"},
      {"--wait-ms", "VELMORA_SERVER_WAIT_MS",
       [&](const std::string& v) { return ParseInt(v, 1, 60000, s.waitMilliseconds); }, "1 to 60000"},
      {"--threads", "VELMORA_SERVER_THREADS",
       [&](const std::string& v) { return ParseInt(v, 2, 20000, s.threads); }, "2 to 20000"},
      {"--leaderboard-cache-ms", "VELMORA_SERVER_LEADERBOARD_CACHE_MS",
       [&](const std::string& v) { return ParseInt(v, 0, 10000, s.leaderboardCacheMs); }, "0 to 10000"},
      {"--cors-origins", "VELMORA_SERVER_CORS_ORIGINS",
       [&](const std::string& v) {
         s.corsOrigins.clear();
         size_t begin = 0;
         // An empty part, as after a trailing comma, has no "://" and makes the whole option fail.
         while (begin <= v.size()) {
           size_t end = v.find(',', begin);
           if (end == std::string::npos) end = v.size();
           const std::string origin = v.substr(begin, end - begin);
           // scheme://host[:port] and nothing else: no path, no wildcard, no "null"
           const size_t scheme = origin.find("://");
           if (scheme == std::string::npos || origin.size() > 256) return false;
           const std::string kind = origin.substr(0, scheme);
           if (kind != "http" && kind != "https") return false;
           const std::string rest = origin.substr(scheme + 3);
           // Forbidding '/' also rules out a trailing slash. That matters because the origin is
           // later compared letter for letter with the browser's header, which carries none.
           if (rest.empty() || rest.find_first_of("/*?#@ ") != std::string::npos) return false;
           s.corsOrigins.push_back(origin);
           begin = end + 1;
         }
         return !s.corsOrigins.empty();
       },
       "ORIGIN,ORIGIN,... (scheme://host[:port])"},
      {"--claims-per-minute", "VELMORA_SERVER_CLAIMS_PER_MINUTE",
       [&](const std::string& v) { return ParseInt(v, 1, 1000000, s.claimsPerMinute); }, "1 to 1000000"},
  };
  // Both secrets are read from the environment only; there is no flag for them, so they do not
  // show up in the process list. The password must be set before the options run, because --redis
  // preserves the value it finds.
  if (const char* pw = std::getenv("VELMORA_SERVER_REDIS_PASSWORD")) s.redis.password = pw;
  if (const char* token = std::getenv("VELMORA_SERVER_ADMIN_TOKEN")) s.adminToken = token;
  if (const char* proxy = std::getenv("VELMORA_SERVER_BEHIND_TLS_PROXY"))
    s.behindTlsProxy = std::string(proxy) == "1" || std::string(proxy) == "true";
  // The environment is applied before the arguments, so a flag on the command line overrides its
  // variable.
  for (const Option& option : options) {
    if (const char* value = std::getenv(option.env)) {
      if (!option.set(value)) {
        error = std::string(option.env) + " must be " + option.form;
        return false;
      }
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--behind-tls-proxy") {
      s.behindTlsProxy = true;
      continue;
    }
    bool known = false;
    for (const Option& option : options) {
      if (args[i] != option.flag) continue;
      known = true;
      if (i + 1 >= args.size() || !option.set(args[i + 1])) {
        error = std::string(option.flag) + " must be followed by " + option.form;
        return false;
      }
      ++i;
    }
    // Words that are no known flag are handed back in their order instead of being refused; the
    // caller decides what they mean.
    if (!known) rest.push_back(args[i]);
  }
  // True when exactly one of the two is set. Both empty means plain HTTP, which Bind judges later.
  if (s.tlsCert.empty() != s.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  out = std::move(s);
  return true;
}

// ---- the primary ----

class RedisPrimary {
 public:
  explicit RedisPrimary(const ServiceSettings& settings) : settings_(settings) {}

  // Runs work on this thread's connection to the primary. A failure finds the primary again (a
  // failover moves it) and tries once more; false with the reason when both fail.
  bool Run(const std::function<void(RedisLink&)>& work, std::string& error) {
    // After a failover the first attempt typically breaks on the old link, which drops it and
    // raises the generation; the second finds the new primary and runs the work again. The work
    // may thus run twice and must reset its results at the start. Only RedisFailure is handled
    // here; other exceptions pass through to the caller.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Slot& slot = Slots()[this];
      const uint64_t generation = Generation();
      // A new slot has generation 0 while the shared counter starts at 1, so it never passes for
      // current. A thread whose link still works also reconnects once another thread has raised
      // the counter.
      if (!slot.link || slot.generation != generation) {
        slot.link.reset();
        engine::RedisAddress address;
        if (!Find(address, error)) continue;
        slot.link = RedisLink::Open(address, Timeouts(), error);
        if (slot.link && !IsPrimary(*slot.link, error)) slot.link.reset();
        if (!slot.link) {
          Forget(generation);
          continue;
        }
        slot.generation = generation;
      }
      try {
        work(*slot.link);
        Healthy();
        return true;
      } catch (const RedisFailure& failure) {
        // error can keep the first attempt's reason although the second succeeds, so callers have
        // to go by the returned bool.
        error = failure.reason;
        slot.link.reset();
        Forget(slot.generation);
      }
    }
    Outage(error);
    return false;
  }

  // Gives an empty string until a primary has been found, and again after Forget until the next
  // search succeeds. It never contacts the database itself.
  std::string Current() {
    std::lock_guard<std::mutex> lock(mutex_);
    return known_ ? current_.host + ":" + std::to_string(current_.port) : "";
  }

 private:
  struct Slot {
    uint64_t generation = 0;
    std::unique_ptr<RedisLink> link;
  };
  static std::unordered_map<const RedisPrimary*, Slot>& Slots() {
    // One connection per thread and per RedisPrimary, so commands need no lock and replies of
    // different threads cannot mix. Only the address and the generation are shared, and those are
    // guarded by mutex_.
    thread_local std::unordered_map<const RedisPrimary*, Slot> slots;
    return slots;
  }

  RedisLink::Timeouts Timeouts() const {
    RedisLink::Timeouts t;
    t.connect = settings_.redisTimeout;
    t.command = settings_.redisTimeout;
    return t;
  }

  uint64_t Generation() {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
  }

  void Forget(uint64_t generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    // If two threads fail on generation 5, the first raises it to 6 and the second changes
    // nothing. Without this test the second would throw away the address the first may just have
    // found.
    if (generation_ != generation) return;  // someone found it again already
    known_ = false;
    ++generation_;
  }

  // A node that a sentinel still names but that came back as a replica is not the primary.
  static bool IsPrimary(RedisLink& link, std::string& error) {
    try {
      // ROLE answers with an array whose first element names the node's role; "master" is the one
      // wanted here.
      RedisReply role = link.Call({"ROLE"});
      if (role->type == REDIS_REPLY_ARRAY && role->elements > 0 &&
          engine::ReplyText(role->element[0]) == "master")
        return true;
      if (engine::IsErrorReply(role.get())) return true;  // not allowed to ask: trust it
      error = "the node is not the primary";
    } catch (const RedisFailure& failure) {
      error = failure.reason;
    }
    return false;
  }

  bool Find(engine::RedisAddress& out, std::string& error) {
    {
      // The lock is held only while the known address is copied. The search below talks to the
      // network without it, so several threads may search at once, and the last to finish sets
      // current_.
      std::lock_guard<std::mutex> lock(mutex_);
      if (known_) {
        out = current_;
        return true;
      }
    }
    // Starts from the configured address so that the password and other fields are kept; a
    // sentinel's answer replaces only host and port. Without sentinels this address is the primary
    // as it stands.
    engine::RedisAddress address = settings_.redis;
    if (!settings_.sentinels.empty()) {
      bool found = false;
      for (const auto& [host, port] : settings_.sentinels) {
        engine::RedisAddress sentinel{host, port, 0, ""};
        std::string why;
        std::unique_ptr<RedisLink> link = RedisLink::Open(sentinel, Timeouts(), why);
        // An unreachable sentinel, a failed call or an unusable answer just moves on to the next
        // one. The search fails only when none of them gives a valid address.
        if (!link) continue;
        try {
          RedisReply reply = link->Call({"SENTINEL", "get-master-addr-by-name", settings_.masterName});
          if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 2) {
            address.host = engine::ReplyText(reply->element[0]);
            int p = 0;
            if (ParseInt(engine::ReplyText(reply->element[1]), 1, 65535, p)) {
              address.port = p;
              found = true;
              break;
            }
          }
        } catch (const RedisFailure&) {
        }
      }
      if (!found) {
        error = "no sentinel names a primary for '" + settings_.masterName + "'";
        return false;
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = address;
    known_ = true;
    out = address;
    return true;
  }

  void Outage(const std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (outage_) return;  // one line per outage
    outage_ = true;
    Say("the database is not reachable (" + error + "); requests get 503 until it is back");
  }
  void Healthy() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Called after each successful run, so it returns at once unless Outage has set the flag. Each
    // outage thus logs one line at its start and one at its end.
    if (!outage_) return;
    outage_ = false;
    Say("the database is reachable again at " + current_.host + ":" + std::to_string(current_.port));
  }

  const ServiceSettings& settings_;
  std::mutex mutex_;
  engine::RedisAddress current_;
  bool known_ = false;
  bool outage_ = false;
  uint64_t generation_ = 1;
};

// ---- the service ----

Service::Service(ServiceSettings settings)
    : settings_(std::move(settings)), primary_(std::make_unique<RedisPrimary>(settings_)) {}

Service::~Service() {
  // The follower must be told to stop before it is joined, or the join would never return. If Run
  // was never called there is no thread to join.
  Stop();
  if (follower_.joinable()) follower_.join();
}

std::string Service::Url() const {
  // An IPv6 host contains colons and needs brackets to keep the port apart: "::1" with port 8080
  // becomes "[::1]:8080". port_ holds the port really bound, so call this after a successful Bind.
  const std::string host = settings_.listenHost.find(':') != std::string::npos
                               ? "[" + settings_.listenHost + "]"
                               : settings_.listenHost;
  return std::string(settings_.tlsCert.empty() ? "http://" : "https://") + host + ":" + std::to_string(port_);
}

bool Service::Bind(std::string& error) {
  // Refused before any socket is opened, because tokens travel in the request headers and would
  // cross the network readable.
  if (settings_.tlsCert.empty() && !engine::IsLoopbackHost(settings_.listenHost) &&
      !settings_.behindTlsProxy) {
    error =
        "a plain HTTP listener is for loopback only: configure --tls-cert and --tls-key, or say "
        "--behind-tls-proxy when a proxy terminates TLS in front";
    return false;
  }
  if (!settings_.tlsCert.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(settings_.tlsCert.c_str(), settings_.tlsKey.c_str());
    if (!tls->is_valid()) {
      error = "the certificate or key cannot be used (" + settings_.tlsCert + ", " + settings_.tlsKey + ")";
      return false;
    }
    http_ = std::move(tls);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  // Followers of adtype hold a thread each; lift the open-file limit to what the system allows.
  rlimit files{};
  // Best effort: if the limit cannot be read or raised, the service carries on with the one it
  // has.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  const int threads = settings_.threads;
  // An open event stream occupies one of these workers for as long as it lasts, so the threads
  // setting limits followers and ordinary requests together.
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // The library applies the same limit as ParseApiRequest while it is still receiving, so a larger
  // body is not first collected in memory.
  http_->set_payload_max_length(kMaxBodyBytes);
  http_->set_tcp_nodelay(true);  // an answer goes out in two writes; Nagle would hold the second
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_keep_alive_max_count(100000);
  http_->set_keep_alive_timeout(30);
  // The handlers are registered before the port is bound, so no connection can meet a server
  // without routes.
  Routes();
  if (settings_.listenPort == 0) {
    // With port 0 the system picks the port and the call returns it, or a negative number on
    // failure. The fixed port's branch uses -1 too, so one test covers both.
    port_ = http_->bind_to_any_port(settings_.listenHost);
  } else {
    port_ = http_->bind_to_port(settings_.listenHost, settings_.listenPort) ? settings_.listenPort : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + settings_.listenHost + ":" + std::to_string(settings_.listenPort);
    return false;
  }
  return true;
}

void Service::Run() {
  // Started before the blocking listen call, so the first value of adtype can be read while
  // clients begin to connect.
  follower_ = std::thread([this] { FollowLoop(); });
  http_->listen_after_bind();
}

void Service::Stop() {
  {
    // The flag is changed under the mutex the waiters use. Otherwise a waiter could test it, miss
    // the notification and sleep on until its timeout.
    std::lock_guard<std::mutex> lock(followMutex_);
    stopping_ = true;
  }
  followChanged_.notify_all();
  if (http_) http_->stop();
}

// The provider key as the followers see it: read every 200 ms, so a change reaches them within a
// second whoever made it (the admin command, a hand on redis-cli, a failover to a replica).
void Service::FollowLoop() {
  while (true) {
    std::string json;
    std::string error;
    // The database is read without holding followMutex_, so a slow answer does not hold up the
    // event streams. A failed read leaves the last known value published.
    const bool ok = primary_->Run(
        [&](RedisLink& link) {
          bool read = false;
          engine::DataSnapshot value = engine::redis_tree::Fetch(link, {"adtype"}, read);
          json = value.Exists() ? engine::ToCompactJson(value.Value()) : "null";
        },
        error);
    {
      std::unique_lock<std::mutex> lock(followMutex_);
      // Version 0 means nothing has been read yet, so the first successful read always counts as a
      // change. After that only a different text raises the version and wakes the streams.
      if (ok && (json != adtypeJson_ || adtypeVersion_ == 0)) {
        adtypeJson_ = json;
        ++adtypeVersion_;
        followChanged_.notify_all();
      }
      // Doubles as the polling pause: it lets go of the lock for up to 200 ms and ends early only
      // when the service stops.
      followChanged_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_.load(); });
      if (stopping_) return;
    }
  }
}

void Service::Routes() {
  // Cross-origin callers: only the pages listed in the settings get the answer; the token travels in the
  // Authorization header, so a preflight must allow it. The origin is echoed, never "*".
  auto allowed = [this](const httplib::Request& request) {
    const std::string origin = request.get_header_value("Origin");
    if (origin.empty()) return std::string();
    for (const std::string& listed : settings_.corsOrigins)
      if (listed == origin) return origin;
    return std::string();
  };
  http_->set_post_routing_handler([allowed](const httplib::Request& request, httplib::Response& response) {
    const std::string origin = allowed(request);
    // The answer depends on the caller's origin, so caches must keep one copy per origin, also
    // when no origin was allowed.
    response.set_header("Vary", "Origin");
    if (!origin.empty()) response.set_header("Access-Control-Allow-Origin", origin);
  });
  http_->Options(".*", [allowed](const httplib::Request& request, httplib::Response& response) {
    response.status = 204;
    // A page that is not listed still gets the 204, but without the allowing headers, and so its
    // browser does not send the real request.
    if (allowed(request).empty()) return;
    response.set_header("Access-Control-Allow-Methods", "GET, PUT");
    response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    response.set_header("Access-Control-Max-Age", "600");
  });
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    Refuse(response, 500, "the service failed on this request");
  });

  auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    // Copied into the plain multimap that ParseApiRequest takes, which keeps the request rules
    // free of the HTTP library.
    std::multimap<std::string, std::string> query(request.params.begin(), request.params.end());
    const ApiRequest api = ParseApiRequest(request.method, request.path, query, request.body);
    std::string error;
    switch (api.kind) {
      case ApiKind::Refused:
        Refuse(response, api.status, api.error);
        return;
      case ApiKind::Health: {
        // Answers without asking the database, so it shows that the process is up; an empty
        // primary means none is known at the moment.
        const std::string primary = primary_->Current();
        Answer(response, 200, engine::ToCompactJson(engine::Json{{"ok", true}, {"primary", primary}}));
        return;
      }
      case ApiKind::ReadData: {
        std::string body;
        bool ok = false;
        if (!primary_->Run(
                [&](RedisLink& link) {
                  engine::DataSnapshot value = engine::redis_tree::Fetch(link, api.path, ok);
                  // A path without data is answered with 200 and the JSON text null, not with 404.
                  body = value.Exists() ? engine::ToCompactJson(value.Value()) : "null";
                },
                error))
          return Refuse(response, 503, "the database is not reachable now");
        return Answer(response, 200, body);
      }
      case ApiKind::Leaderboard: {
        engine::Leaderboard board;
        const auto now = std::chrono::steady_clock::now();
        bool cached = false;
        if (settings_.leaderboardCacheMs > 0) {
          std::lock_guard<std::mutex> lock(topMutex_);
          // Rows are kept per count, so a top 10 is never cut from a stored top 100. ParseCount
          // limits the count to 1 to 100, which also limits this map to 100 entries.
          auto it = top_.find(api.count);
          if (it != top_.end() &&
              now - it->second.read < std::chrono::milliseconds(settings_.leaderboardCacheMs)) {
            board.top = it->second.rows;
            cached = true;
          }
        }
        // The work below assigns the whole board, so the cached rows are set aside here and put
        // back afterwards. On a cache hit the database is asked for 0 rows, and what belongs to
        // the login is still read fresh.
        std::vector<engine::LeaderboardRow> top = board.top;
        if (!primary_->Run(
                [&](RedisLink& link) {
                  board = engine::redis_tree::ReadLeaderboard(link, cached ? 0 : api.count, api.login);
                },
                error))
          return Refuse(response, 503, "the database is not reachable now");
        if (cached) {
          board.top = std::move(top);
        } else if (settings_.leaderboardCacheMs > 0) {
          std::lock_guard<std::mutex> lock(topMutex_);
          // Stamped with the time taken before the read, so the age includes the reading itself.
          // With a cache of 1000 ms, rows are reused at 999 ms and read again at 1000.
          top_[api.count] = TopRows{now, board.top};
        }
        return Answer(response, 200, engine::ToCompactJson(engine::LeaderboardJson(board)));
      }
      case ApiKind::WriteAdtype: {
        const std::string token = BearerToken(request);
        if (token.empty()) return Refuse(response, 401, "adtype is written by the admin only");
        // With no admin token configured every attempt ends here, so adtype can then be set only
        // by the admin command. Hashing both sides first gives SameHash two texts of equal length
        // whatever was sent.
        if (settings_.adminToken.empty() || !SameHash(Sha256Hex(token), Sha256Hex(settings_.adminToken)))
          return Refuse(response, 403, "the admin token does not fit");
        std::string warning;
        if (!primary_->Run(
                [&](RedisLink& link) { engine::redis_tree::Store(link, {"adtype"}, api.body, warning); },
                error))
          return Refuse(response, 503, "the database is not reachable now");
        return Answer(response, 200, R"({"written":true})");
      }
      case ApiKind::FollowAdtype: {
        response.set_header("Cache-Control", "no-cache");
        // Remembers the last version this client got. The library calls the provider again and
        // again, and the shared pointer keeps the number alive between calls; 0 means nothing sent
        // yet.
        auto sent = std::make_shared<uint64_t>(0);
        response.set_chunked_content_provider(
            "text/event-stream", [this, sent](size_t, httplib::DataSink& sink) {
              std::string event;
              {
                std::unique_lock<std::mutex> lock(followMutex_);
                // A new client skips the wait and gets the current value at once. Later calls
                // sleep until the version moves, the service stops or 15 seconds pass.
                if (*sent != 0) {
                  followChanged_.wait_for(lock, std::chrono::seconds(15),
                                          [&] { return stopping_.load() || adtypeVersion_ != *sent; });
                }
                if (stopping_) {
                  sink.done();
                  return true;
                }
                if (adtypeVersion_ != *sent && adtypeVersion_ != 0) {
                  *sent = adtypeVersion_;
                  // Only the newest value is sent: a client at version 3 that wakes at version 6
                  // gets one event, not three.
                  event = "data: " + adtypeJson_ + "\n\n";
                } else {
                  event = ": still here\n\n";  // keeps proxies from closing an idle stream
                  if (*sent == 0) {
                    // Nothing read yet: wait a little for the first value.
                    followChanged_.wait_for(lock, std::chrono::milliseconds(200));
                  }
                }
              }
              // Written after the lock is released, so a slow client cannot hold up the poller or
              // other streams. A failed write returns false, which ends the stream.
              return sink.write(event.data(), event.size());
            });
        return;
      }
      case ApiKind::WriteScore:
        break;
    }
    // A score record: the first write of a free login claims it, every later one shows its token.
    const std::string token = BearerToken(request);
    std::string address = request.remote_addr;
    if (settings_.behindTlsProxy) {
      // The proxy appends the address it saw; whatever the client put before it is not trusted.
      const std::string forwarded = request.get_header_value("X-Forwarded-For");
      // Takes the part after the last comma: "a, b" gives "b" once the leading space is cut. If
      // the header is missing or empty, the connection's own address stays in use.
      const size_t comma = forwarded.rfind(',');
      std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
      while (!last.empty() && last.front() == ' ') last.erase(0, 1);
      if (!last.empty()) address = last;
    }
    int status = 0;
    std::string answer;
    const bool reached = primary_->Run(
        [&](RedisLink& link) {
          // Run may start this work a second time on a new link, so a status left by the broken
          // attempt is cleared first.
          status = 0;
          const std::string claim = engine::redis_tree::ClaimOf(link, api.login);
          std::string newToken;
          engine::redis_tree::RecordWrite write;
          if (claim.empty()) {
            // Only attempts on unclaimed logins are counted, per address. NX sets the 60 seconds
            // on the first one and leaves them alone afterwards, so steady attempts cannot stretch
            // the window. With a limit of 5, the sixth attempt gets 429.
            std::vector<RedisReply> rate = link.Pipeline(
                {{"INCR", "rate$claims$" + address}, {"EXPIRE", "rate$claims$" + address, "60", "NX"}});
            if (engine::ReplyInteger(rate[0].get()) > settings_.claimsPerMinute) {
              status = 429;
              answer = ErrorBody("too many new logins from this address; try again in a minute");
              return;
            }
            newToken = NewToken();
            const std::string hash = Sha256Hex(newToken);
            // Only the hash goes to the database; the token itself appears once, in this answer.
            // claimTaken covers the case that another client claimed the login after ClaimOf had
            // found it free.
            write = engine::redis_tree::StoreRecord(link, api.login, api.body, &hash);
            if (write.claimTaken) {
              status = token.empty() ? 401 : 403;
              answer = ErrorBody("this login was just claimed by another game");
              return;
            }
          } else {
            if (token.empty()) {
              status = 401;
              answer = ErrorBody("this login is claimed: its token is needed");
              return;
            }
            // The claim is the stored hash, so the token shown is hashed in the same way before
            // the two are compared.
            if (!SameHash(Sha256Hex(token), claim)) {
              status = 403;
              answer = ErrorBody("the token does not fit this login");
              return;
            }
            write = engine::redis_tree::StoreRecord(link, api.login, api.body);
          }
          if (!write.written) {
            status = 409;
            answer = ErrorBody("the record kept changing; send it again");
            return;
          }
          engine::Json body{{"written", true}};
          if (!newToken.empty()) body["token"] = newToken;
          // 201 tells the client that the login is newly claimed and a token comes with the
          // answer; an update of an existing claim gives 200.
          status = newToken.empty() ? 200 : 201;
          if (settings_.minReplicas > 0) {
            // WAIT blocks until enough replicas have confirmed or the time is up, and returns how
            // many did. With minReplicas 0 the step is skipped and the primary's word is enough.
            RedisReply acks = link.Call(
                {"WAIT", std::to_string(settings_.minReplicas), std::to_string(settings_.waitMilliseconds)});
            if (engine::ReplyInteger(acks.get()) < settings_.minReplicas) {
              // Written on the primary only: not acknowledged, so a failover may lose it. The client
              // sends it again (with the token, which it keeps even from this answer).
              body["written"] = false;
              body["error"] = "written but not yet on a replica; send it again";
              status = 503;
            }
          }
          answer = engine::ToCompactJson(body);
        },
        error);
    // Refusals inside the work return normally with their own status, so this 503 stands only for
    // a database that failed on both attempts.
    if (!reached) return Refuse(response, 503, "the database is not reachable now");
    Answer(response, status, answer);
  };
  // All these methods share one handler, so an unsupported one gets the JSON 405 from
  // ParseApiRequest.
  http_->Get(".*", handle);
  http_->Put(".*", handle);
  http_->Post(".*", handle);
  http_->Delete(".*", handle);
  http_->Patch(".*", handle);
}

int Service::Admin(const ServiceSettings& settings, const std::vector<std::string>& words) {
  // A separate connection of its own: the command needs no running service, and a running one
  // picks up a new adtype at its next poll.
  RedisPrimary primary(settings);
  std::string error;
  if (words.size() == 2 && words[0] == "set-adtype") {
    engine::Json value;
    std::string why;
    // A JSON scalar is stored as such ("3", "true", "\"second\""); any other text as a text.
    if (!engine::ParseJson(words[1], value, why, 2) || value.is_object() || value.is_array() ||
        value.is_null())
      value = engine::Json(words[1]);
    std::string warning;
    bool stored = false;
    if (!primary.Run(
            [&](RedisLink& link) { stored = engine::redis_tree::Store(link, {"adtype"}, value, warning); },
            error) ||
        !stored) {
      // When the connection failed, error has the reason; when the store itself declined, the
      // reason is in warning.
      std::cerr << "velmora-server admin: adtype not set: " << (error.empty() ? warning : error) << "\n";
      return 1;
    }
    std::cout << "adtype = " << engine::ToCompactJson(value) << std::endl;
    return 0;
  }
  if (words.size() == 1 && words[0] == "reindex") {
    long long added = 0;
    if (!primary.Run([&](RedisLink& link) { added = engine::redis_tree::Reindex(link); }, error)) {
      std::cerr << "velmora-server admin: not reindexed: " << error << "\n";
      return 1;
    }
    std::cout << "reindexed: " << added << " records added to the leaderboard" << std::endl;
    return 0;
  }
  std::cerr << "usage: velmora-server admin set-adtype VALUE | velmora-server admin reindex\n";
  // The exit codes differ: 0 for done, 1 for a command that failed and 2 for words that form no
  // command.
  return 2;
}

}  // namespace velmora::server
