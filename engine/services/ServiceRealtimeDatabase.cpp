#include "engine/services/ServiceRealtimeDatabase.h"

#include "engine/Log.h"

#if VELMORA_HAVE_CURL
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/services/LeaderboardJson.h"
#include "engine/services/RedisTree.h"
#endif

namespace engine {

#if !VELMORA_HAVE_CURL

std::unique_ptr<IRealtimeDatabase> OpenServiceDatabase(const DatabaseAddress& address) {
  Debug::LogError("Realtime database: this build has no HTTPS client; " + address.Url() +
                  " is not used and the embedded database is");
  return nullptr;
}

#else

std::unique_ptr<IRealtimeDatabase> OpenServiceDatabase(const DatabaseAddress& address) {
  return std::make_unique<ServiceRealtimeDatabase>(address);
}

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Span(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

struct ReadJob {
  uint64_t id;
  DatabasePath path;
};
struct WriteJob {
  DatabasePath path;
  std::string json;
  std::string token;
};
struct BoardJob {
  uint64_t id;
  int count;
  std::string own;
};
using Job = std::variant<ReadJob, WriteJob, BoardJob>;

struct ReadDone {
  uint64_t id;
  bool ok;
  DataSnapshot snapshot;
};
struct BoardDone {
  uint64_t id;
  bool ok;
  Leaderboard board;
};
struct ValueSeen {
  DatabasePath path;
  DataSnapshot snapshot;
};
struct LogLine {
  LogLevel level;
  std::string text;
};
struct StateChange {
  bool connected;
};
struct TokenIssued {
  std::string login;
  std::string token;
};
using Outcome = std::variant<ReadDone, BoardDone, ValueSeen, LogLine, StateChange, TokenIssued>;

struct Answer {
  bool reached = false;  // an HTTP answer came (of any status)
  long status = 0;
  std::string body;
  std::string error;  // why it did not come: "timed out", "connection refused", ...
  bool tooLarge = false;
};

struct Body {
  std::string text;
  size_t limit = 0;
  bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  Body* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (body->text.size() + n > body->limit) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->text.append(data, n);
  return n;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct ServiceRealtimeDatabase::Impl {
  Impl(DatabaseAddress a, Options o) : address(std::move(a)), options(o), base(address.Url()) {
    InitCurlOnce();
    worker = std::thread([this] { Run(); });
    follower = std::thread([this] { Follow(); });
  }

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wakeWorker.notify_all();
    worker.join();
    follower.join();
  }

  // ---- main thread ----
  void Push(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
    }
    wakeWorker.notify_all();
  }

  // ---- both workers ----
  void Post(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex);
    outcomes.push_back(std::move(outcome));
  }

  std::string Escape(CURL* curl, const std::string& text) const {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
  }

  std::string DataUrl(CURL* curl, const DatabasePath& path) const {
    std::string url = base + "/v1/data";
    for (const std::string& key : path) url += "/" + Escape(curl, key);
    return url;
  }

  void Common(CURL* curl) const {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout * 1000));
    // The certificate and the host name are checked (libcurl's defaults, said here so they stay).
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR,
                     address.kind == DatabaseAddress::Kind::Https ? "https" : "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  }

  Answer Request(CURL* curl, const std::string& method, const std::string& url, const std::string* body,
                 const std::string& token, size_t limit) {
    curl_easy_reset(curl);
    Common(curl);
    Body received;
    received.limit = limit;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeout * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string authorization;
    if (!token.empty()) {
      authorization = "Authorization: Bearer " + token;
      headers = curl_slist_append(headers, authorization.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Closing the database does not wait for a slow answer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Abort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (method == "PUT") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    Answer answer;
    if (code == CURLE_OK) {
      answer.reached = true;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
      answer.body = std::move(received.text);
    } else if (received.tooLarge) {
      answer.tooLarge = true;
      answer.error = "the answer is larger than the " + std::to_string(limit) + " bytes it may have";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      answer.error = "timed out";
    } else {
      answer.error = curl_easy_strerror(code);
    }
    return answer;
  }

  // ---- request worker ----
  void Warn(const std::string& text) {
    if (outage) return;
    outage = true;
    Post(LogLine{LogLevel::Warning, text});
  }

  // A failure of any kind: one warning per outage, and nothing is tried before the delay is over. An
  // outage ends only when the service has answered for retryMax since its last failure, so a service
  // that comes and goes is one warning, not one per flip.
  void Failed(const std::string& reason) {
    if (connected) {
      connected = false;
      Post(StateChange{false});
    }
    if (!outage) announced = false;
    Warn("Realtime database: " + std::string(everReached ? "lost " : "cannot reach ") + base + " (" + reason +
         "); the game plays on without online data and keeps trying");
    lastFailure = Clock::now();
    nextAttempt = lastFailure + Span(delay);
    delay = std::min(delay * 2, options.retryMax);
  }

  void Reached() {
    if (!connected) {
      // The line before the state: whoever sees the connection up finds the line already written.
      if (!announced) {
        announced = true;
        Post(LogLine{LogLevel::Info, std::string("Realtime database: ") +
                                         (outage ? "connected again to " : "connected to ") + base});
      }
      connected = true;
      Post(StateChange{true});
    }
    everReached = true;
    if (outage && Clock::now() - lastFailure >= Span(options.retryMax)) {
      outage = false;
      delay = options.retryMin;
    }
  }

  // What came back counts as the service reached unless it is a gateway's "not now".
  bool Usable(const Answer& answer) {
    if (!answer.reached) {
      if (answer.tooLarge) return false;  // reached, but the answer is refused; not an outage
      Failed(answer.error);
      return false;
    }
    if (answer.status >= 500) {
      Failed("the service answered " + std::to_string(answer.status));
      return false;
    }
    Reached();
    return true;
  }

  void Execute(CURL* curl, Job& job) {
    if (auto* read = std::get_if<ReadJob>(&job)) {
      const size_t limit = ReplyLimitFor(read->path);
      Answer answer = Request(curl, "GET", DataUrl(curl, read->path), nullptr, "", limit);
      if (answer.tooLarge) TooLarge(read->path, answer.error);
      if (!Usable(answer) || answer.status != 200) return Post(ReadDone{read->id, false, {}});
      Json value;
      std::string error;
      if (!RealtimeDatabase::ParseOutsideJson(answer.body, value, error))
        return Post(ReadDone{read->id, false, {}});
      Post(ReadDone{read->id, true, value.is_null() ? DataSnapshot() : DataSnapshot(std::move(value))});
    } else if (auto* board = std::get_if<BoardJob>(&job)) {
      std::string url = base + "/v1/leaderboard?count=" + std::to_string(std::clamp(board->count, 1, 100));
      if (!board->own.empty()) url += "&login=" + Escape(curl, board->own);
      Answer answer = Request(curl, "GET", url, nullptr, "", redis_limits::kSmall * 4);
      Leaderboard result;
      std::string error;
      const bool ok =
          Usable(answer) && answer.status == 200 && ParseLeaderboardJson(answer.body, result, error);
      Post(BoardDone{board->id, ok, std::move(result)});
    } else if (auto* write = std::get_if<WriteJob>(&job)) {
      Write(curl, *write);
    }
  }

  void Write(CURL* curl, WriteJob& write) {
    const bool record = write.path.size() == 2 && write.path[0] == "scores";
    std::string token = write.token;
    if (record && token.empty()) {
      auto it = tokens.find(write.path[1]);
      if (it != tokens.end()) token = it->second;
    }
    Answer answer = Request(curl, "PUT", DataUrl(curl, write.path), &write.json, token, redis_limits::kSmall);
    // A token in the answer is kept whatever the status (a claim not yet on a replica still is ours).
    if (answer.reached && record) {
      Json body;
      std::string error;
      if (RealtimeDatabase::ParseOutsideJson(answer.body, body, error) && body.is_object() &&
          body.contains("token") && body["token"].is_string()) {
        tokens[write.path[1]] = body["token"].get<std::string>();
        Post(TokenIssued{write.path[1], body["token"].get<std::string>()});
      }
    }
    if (!Usable(answer)) {
      // Not acknowledged: sent again (the latest value of the path) when the service is back.
      unsent[write.path] = write;
      unsent[write.path].token = "";
      return;
    }
    unsent.erase(write.path);
    if (answer.status == 401 || answer.status == 403) {
      if (!warnedRefused) {
        warnedRefused = true;
        Post(LogLine{LogLevel::Warning,
                     "Realtime database: the service refused to write \"" +
                         RealtimeDatabase::PathText(write.path) + "\" (" + std::to_string(answer.status) +
                         ": it belongs to another game or needs its token); the game plays on"});
      }
    } else if (answer.status >= 400 && !warnedBad) {
      warnedBad = true;
      Post(LogLine{LogLevel::Warning, "Realtime database: the service refused \"" +
                                          RealtimeDatabase::PathText(write.path) + "\" with " +
                                          std::to_string(answer.status)});
    }
  }

  void TooLarge(const DatabasePath& path, const std::string& reason) {
    if (oversized.insert(RealtimeDatabase::PathText(path)).second) {
      Post(LogLine{LogLevel::Warning,
                   "Realtime database: \"" + RealtimeDatabase::PathText(path) + "\" not read: " + reason});
    }
  }

  void Run() {
    CURL* curl = curl_easy_init();
    while (true) {
      std::deque<Job> batch;
      {
        std::unique_lock<std::mutex> lock(mutex);
        const bool waitingForRetry = !unsent.empty();
        auto until = waitingForRetry ? nextAttempt : Clock::now() + std::chrono::seconds(1);
        wakeWorker.wait_until(lock, until, [&] { return stop || !jobs.empty(); });
        if (stop) break;
        batch.swap(jobs);
      }
      for (Job& job : batch) {
        if (Clock::now() < nextAttempt) {
          // Within the delay after a failure: nothing goes out.
          if (auto* read = std::get_if<ReadJob>(&job)) Post(ReadDone{read->id, false, {}});
          if (auto* board = std::get_if<BoardJob>(&job)) Post(BoardDone{board->id, false, {}});
          if (auto* write = std::get_if<WriteJob>(&job)) unsent[write->path] = *write;
          continue;
        }
        Execute(curl, job);
      }
      if (!unsent.empty() && Clock::now() >= nextAttempt) {
        std::map<DatabasePath, WriteJob> again;
        again.swap(unsent);
        for (auto& [path, write] : again) {
          if (Clock::now() < nextAttempt) {
            unsent[path] = write;
            continue;
          }
          Write(curl, write);
        }
      }
    }
    curl_easy_cleanup(curl);
  }

  // ---- follower: the event stream of "adtype" ----
  struct Stream {
    Impl* impl;
    std::string pending;
    size_t bytes = 0;
  };

  static size_t OnEvent(char* data, size_t size, size_t count, void* user) {
    Stream* stream = static_cast<Stream*>(user);
    const size_t n = size * count;
    stream->pending.append(data, n);
    if (stream->pending.size() > redis_limits::kProviderKey + 64) return 0;  // no event is that long
    size_t end;
    while ((end = stream->pending.find("\n\n")) != std::string::npos) {
      const std::string event = stream->pending.substr(0, end);
      stream->pending.erase(0, end + 2);
      if (event.compare(0, 6, "data: ") != 0) continue;  // a keep-alive comment
      Json value;
      std::string error;
      if (!RealtimeDatabase::ParseOutsideJson(event.substr(6), value, error)) continue;
      stream->impl->Post(
          ValueSeen{{"adtype"}, value.is_null() ? DataSnapshot() : DataSnapshot(std::move(value))});
    }
    return n;
  }

  static int Abort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Impl* impl = static_cast<Impl*>(user);
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->stop ? 1 : 0;
  }

  void Follow() {
    CURL* curl = curl_easy_init();
    double wait = options.retryMin;
    while (true) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (stop) break;
        if (!followAdtype) {
          wakeWorker.wait_for(lock, std::chrono::milliseconds(100));
          continue;
        }
      }
      curl_easy_reset(curl);
      Common(curl);
      Stream stream{this, "", 0};
      const std::string url = base + "/v1/events/adtype";
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnEvent);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stream);
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Abort);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
      // The service says something every 15 s; a stream silent for 40 s is gone.
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 40L);
      const auto started = Clock::now();
      curl_easy_perform(curl);
      if (Clock::now() - started > std::chrono::seconds(5)) wait = options.retryMin;
      std::unique_lock<std::mutex> lock(mutex);
      wakeWorker.wait_for(lock, Span(wait), [&] { return stop; });
      wait = std::min(wait * 2, options.retryMax);
    }
    curl_easy_cleanup(curl);
  }

  DatabaseAddress address;
  Options options;
  std::string base;
  std::thread worker;
  std::thread follower;

  // Shared.
  std::mutex mutex;
  std::condition_variable wakeWorker;
  bool stop = false;
  bool followAdtype = false;
  std::deque<Job> jobs;
  std::vector<Outcome> outcomes;

  // Request worker only.
  std::map<std::string, std::string> tokens;
  std::map<DatabasePath, WriteJob> unsent;
  std::set<std::string> oversized;
  Clock::time_point nextAttempt = Clock::now();
  Clock::time_point lastFailure;
  double delay = options.retryMin;
  bool outage = false;
  bool announced = false;
  bool connected = false;
  bool everReached = false;
  bool warnedRefused = false;
  bool warnedBad = false;

  // Main thread only.
  struct PendingRead {
    std::shared_ptr<DatabaseRead> read;
    int frame = 0;
    bool done = false;
    bool ok = false;
    DataSnapshot snapshot;
  };
  struct PendingBoard {
    std::shared_ptr<LeaderboardRead> read;
    int frame = 0;
    bool done = false;
    bool ok = false;
    Leaderboard board;
  };
  struct Listener {
    ListenerId id = 0;
    DatabasePath path;
    ValueListener callback;
    int frame = 0;
    bool told = false;
    DataSnapshot last;
    bool hasNews = false;
    DataSnapshot news;
    std::shared_ptr<DatabaseRead> first;  // paths other than adtype: read once when added
  };
  uint64_t nextId = 0;
  std::unordered_map<uint64_t, PendingRead> reads;
  std::unordered_map<uint64_t, PendingBoard> boards;
  std::vector<Listener> listeners;
  std::map<std::string, std::string> knownTokens;
  bool connectedSeen = false;
};

ServiceRealtimeDatabase::ServiceRealtimeDatabase(DatabaseAddress address, Options options)
    : impl_(std::make_unique<Impl>(std::move(address), options)) {}

ServiceRealtimeDatabase::~ServiceRealtimeDatabase() = default;

bool ServiceRealtimeDatabase::IsConnected() const {
  return impl_->connectedSeen;
}

std::shared_ptr<DatabaseRead> ServiceRealtimeDatabase::Read(const DatabasePath& path) {
  auto read = std::make_shared<DatabaseRead>();
  const uint64_t id = ++impl_->nextId;
  Impl::PendingRead pending;
  pending.read = read;
  pending.frame = Time::frameCount();
  if (!RealtimeDatabase::IsValidPath(path) || path.empty()) {
    pending.done = true;  // fails on the next frame, as every read does
  } else {
    impl_->Push(ReadJob{id, path});
  }
  impl_->reads.emplace(id, std::move(pending));
  return read;
}

bool ServiceRealtimeDatabase::ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
                                      std::string& error) {
  if (path.empty() || !RealtimeDatabase::IsValidPath(path)) {
    error = "the service reads adtype and scores, not \"" + RealtimeDatabase::PathText(path) + "\"";
    return false;
  }
  // An id that Poll does not know: it leaves the answer alone if it comes after the wait. Earlier
  // writes are queued before it, so a read after a write sees it.
  const uint64_t id = ++impl_->nextId;
  impl_->Push(ReadJob{id, path});
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
  while (true) {
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      auto& list = impl_->outcomes;
      for (auto it = list.begin(); it != list.end(); ++it) {
        auto* done = std::get_if<ReadDone>(&*it);
        if (!done || done->id != id) continue;
        const bool ok = done->ok;
        if (ok) out = std::move(done->snapshot);
        list.erase(it);
        if (!ok) error = "the service cannot be reached or refused the read";
        return ok;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  error = "the service did not answer in time";
  return false;
}

std::shared_ptr<LeaderboardRead> ServiceRealtimeDatabase::ReadLeaderboard(int count,
                                                                          const std::string& ownLogin) {
  auto read = std::make_shared<LeaderboardRead>();
  const uint64_t id = ++impl_->nextId;
  Impl::PendingBoard pending;
  pending.read = read;
  pending.frame = Time::frameCount();
  impl_->boards.emplace(id, std::move(pending));
  impl_->Push(BoardJob{id, count, ownLogin});
  return read;
}

void ServiceRealtimeDatabase::SetRawJson(const DatabasePath& path, const std::string& json) {
  Json value;
  std::string error;
  if (!RealtimeDatabase::IsValidPath(path) || path.empty()) {
    Debug::LogError("Realtime database: \"" + RealtimeDatabase::PathText(path) +
                    "\" is not a usable path; nothing written");
    return;
  }
  if (!RealtimeDatabase::ParseOutsideJson(json, value, error)) {
    Debug::LogError("Realtime database: nothing written: " + error);
    return;
  }
  std::string token;
  if (path.size() == 2 && path[0] == "scores") {
    auto it = impl_->knownTokens.find(path[1]);
    if (it != impl_->knownTokens.end()) {
      token = it->second;
    } else if (PlayerPrefs::GetString("login") == path[1]) {
      token = PlayerPrefs::GetString(kTokenKey);
    }
  }
  impl_->Push(WriteJob{path, ToCompactJson(value), token});
}

ListenerId ServiceRealtimeDatabase::AddValueListener(const DatabasePath& path, ValueListener listener) {
  static ListenerId serial = 0;
  Impl::Listener entry;
  entry.id = ++serial;
  entry.path = path;
  entry.callback = std::move(listener);
  entry.frame = Time::frameCount();
  if (path == DatabasePath{"adtype"}) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->followAdtype = true;
  } else {
    entry.first = Read(path);  // the service streams only adtype; others are told their value once
  }
  impl_->listeners.push_back(std::move(entry));
  impl_->wakeWorker.notify_all();
  return impl_->listeners.back().id;
}

void ServiceRealtimeDatabase::RemoveValueListener(ListenerId id) {
  auto& list = impl_->listeners;
  list.erase(std::remove_if(list.begin(), list.end(), [id](const Impl::Listener& l) { return l.id == id; }),
             list.end());
}

void ServiceRealtimeDatabase::Poll() {
  std::vector<Outcome> outcomes;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    outcomes.swap(impl_->outcomes);
  }
  for (Outcome& outcome : outcomes) {
    if (auto* done = std::get_if<ReadDone>(&outcome)) {
      auto it = impl_->reads.find(done->id);
      if (it == impl_->reads.end()) continue;
      it->second.done = true;
      it->second.ok = done->ok;
      it->second.snapshot = std::move(done->snapshot);
    } else if (auto* board = std::get_if<BoardDone>(&outcome)) {
      auto it = impl_->boards.find(board->id);
      if (it == impl_->boards.end()) continue;
      it->second.done = true;
      it->second.ok = board->ok;
      it->second.board = std::move(board->board);
    } else if (auto* seen = std::get_if<ValueSeen>(&outcome)) {
      for (Impl::Listener& listener : impl_->listeners) {
        if (listener.path != seen->path) continue;
        listener.hasNews = true;
        listener.news = seen->snapshot;
      }
    } else if (auto* line = std::get_if<LogLine>(&outcome)) {
      Debug::Write(line->level, line->text);
    } else if (auto* state = std::get_if<StateChange>(&outcome)) {
      impl_->connectedSeen = state->connected;
    } else if (auto* issued = std::get_if<TokenIssued>(&outcome)) {
      impl_->knownTokens[issued->login] = issued->token;
      // Kept beside the login it belongs to, so the next launch can write the record too.
      if (PlayerPrefs::GetString("login") == issued->login) PlayerPrefs::SetString(kTokenKey, issued->token);
    }
  }

  // Nothing completes in the frame it started; callbacks may start reads and add listeners.
  const int now = Time::frameCount();
  std::vector<std::pair<std::shared_ptr<DatabaseRead>, Impl::PendingRead> > due;
  for (auto it = impl_->reads.begin(); it != impl_->reads.end();) {
    if (it->second.done && it->second.frame < now) {
      due.emplace_back(it->second.read, std::move(it->second));
      it = impl_->reads.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [read, pending] : due) {
    if (pending.ok) {
      read->Complete(std::move(pending.snapshot));
    } else {
      read->Fail();
    }
  }
  std::vector<std::pair<std::shared_ptr<LeaderboardRead>, Impl::PendingBoard> > boardsDue;
  for (auto it = impl_->boards.begin(); it != impl_->boards.end();) {
    if (it->second.done && it->second.frame < now) {
      boardsDue.emplace_back(it->second.read, std::move(it->second));
      it = impl_->boards.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [read, pending] : boardsDue) {
    if (pending.ok) {
      read->Complete(std::move(pending.board));
    } else {
      read->Fail();
    }
  }
  for (Impl::Listener& listener : impl_->listeners) {
    if (listener.first && listener.first->IsCompleted()) {
      if (!listener.first->IsFaulted()) {
        listener.hasNews = true;
        listener.news = listener.first->Result();
      }
      listener.first.reset();
    }
  }
  std::vector<ListenerId> ids;
  for (const Impl::Listener& listener : impl_->listeners) {
    if (listener.hasNews && listener.frame < now) ids.push_back(listener.id);
  }
  for (ListenerId id : ids) {
    auto& list = impl_->listeners;
    auto it = std::find_if(list.begin(), list.end(), [id](const Impl::Listener& l) { return l.id == id; });
    if (it == list.end()) continue;
    it->hasNews = false;
    if (it->told && it->news == it->last) continue;
    it->told = true;
    it->last = it->news;
    ValueListener callback = it->callback;
    DataSnapshot snapshot = it->last;
    callback(snapshot);
  }
}

#endif

}  // namespace engine
