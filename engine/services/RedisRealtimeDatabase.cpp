#include "engine/services/RedisRealtimeDatabase.h"

#include <charconv>

#include "engine/Log.h"

#if VELMORA_HAVE_HIREDIS
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/Time.h"
#endif

namespace engine {

namespace {

bool ParseNumber(const std::string& text, int& out, int min, int max) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseRedisAddress(const std::string& text, RedisAddress& out, std::string& error) {
  const std::string scheme = "redis://";
  if (text.compare(0, scheme.size(), scheme) != 0) {
    error = "a database address starts with redis://";
    return false;
  }
  std::string rest = text.substr(scheme.size());
  RedisAddress address;
  const size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    std::string user = rest.substr(0, at);
    rest = rest.substr(at + 1);
    const size_t colon = user.find(':');
    // Only the password part is used ("redis://:secret@host"); a user name before it is not supported.
    if (colon != 0) {
      error = "only a password may come before '@' (redis://:PASSWORD@HOST:PORT)";
      return false;
    }
    address.password = user.substr(1);
  }
  const size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    const std::string db = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
    if (!db.empty() && !ParseNumber(db, address.database, 0, 1000000)) {
      error = "the database number after '/' must be a number from 0";
      return false;
    }
  }
  const size_t colon = rest.rfind(':');
  if (colon != std::string::npos) {
    if (!ParseNumber(rest.substr(colon + 1), address.port, 1, 65535)) {
      error = "the port must be a number from 1 to 65535";
      return false;
    }
    rest = rest.substr(0, colon);
  }
  if (rest.empty()) {
    error = "the host is missing";
    return false;
  }
  for (unsigned char c : rest) {
    if (c <= 0x20 || c == 0x7f) {
      error = "the host holds a blank or a control character";
      return false;
    }
  }
  address.host = rest;
  out = std::move(address);
  return true;
}

std::string RedactedAddress(const RedisAddress& address) {
  std::string out = "redis://";
  if (!address.password.empty()) out += ":***@";
  out += address.host + ":" + std::to_string(address.port);
  if (address.database != 0) out += "/" + std::to_string(address.database);
  return out;
}

#if !VELMORA_HAVE_HIREDIS

std::unique_ptr<IRealtimeDatabase> OpenRedisDatabase(const RedisAddress& address) {
  Debug::LogError("Realtime database: this build has no Redis client; " + RedactedAddress(address) +
                  " is not used and the embedded database is");
  return nullptr;
}

#else

std::unique_ptr<IRealtimeDatabase> OpenRedisDatabase(const RedisAddress& address) {
  return std::make_unique<RedisRealtimeDatabase>(address);
}

namespace {

using Clock = std::chrono::steady_clock;

struct ReadJob {
  uint64_t id;
  DatabasePath path;
};
struct WriteJob {
  DatabasePath path;
  Json value;
};
struct WatchJob {
  DatabasePath path;
  bool add;
};
using Job = std::variant<ReadJob, WriteJob, WatchJob>;

struct ReadDone {
  uint64_t id;
  bool ok;
  DataSnapshot snapshot;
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
using Outcome = std::variant<ReadDone, ValueSeen, LogLine, StateChange>;

struct ReplyDeleter {
  void operator()(redisReply* reply) const {
    if (reply) freeReplyObject(reply);
  }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

timeval ToTimeval(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
  return tv;
}

// A stored text: JSON when it parses, otherwise the text itself.
Json StoredValue(const char* data, size_t size) {
  const std::string text(data, size);
  Json value;
  std::string error;
  if (RealtimeDatabase::ParseOutsideJson(text, value, error)) return value;
  return Json(text);
}

// Lost connections say so with this exception inside the worker; it never leaves the worker.
struct ConnectionLost {
  std::string reason;
};

}  // namespace

struct RedisRealtimeDatabase::Impl {
  Impl(RedisAddress a, Options o) : address(std::move(a)), options(o) {
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    worker = std::thread([this] { Run(); });
  }

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    Wake();
    {
      // A command waiting on a silent server is cut short.
      std::lock_guard<std::mutex> lock(socketMutex);
      for (int fd : sockets) shutdown(fd, SHUT_RDWR);
    }
    worker.join();
    for (int fd : wake) {
      if (fd >= 0) close(fd);
    }
  }

  // ---- main thread ----
  void Push(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
    }
    Wake();
  }

  void Wake() {
    if (wake[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] ssize_t n = write(wake[1], &byte, 1);
    }
  }

  // ---- worker thread ----
  void Post(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex);
    outcomes.push_back(std::move(outcome));
  }

  void Run() {
    double delay = options.retryMin;
    Clock::time_point nextAttempt = Clock::now();
    while (true) {
      std::vector<Job> batch;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop) break;
        batch.swap(jobs);
      }
      for (Job& job : batch) {
        if (auto* watch = std::get_if<WatchJob>(&job)) Track(*watch);
      }
      if (!command && Clock::now() >= nextAttempt) {
        if (Connect()) {
          delay = options.retryMin;
        } else {
          nextAttempt = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
          delay = std::min(delay * 2, options.retryMax);
        }
      }
      size_t finished = 0;
      try {
        if (command) {
          for (; finished < batch.size(); ++finished) Execute(batch[finished]);
          ReadSubscriber();
        }
      } catch (const ConnectionLost& lost) {
        Drop(lost.reason);
        nextAttempt =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
      }
      batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(finished));
      // Whatever is left could not be done: reads fail, writes are dropped.
      for (Job& job : batch) {
        if (auto* read = std::get_if<ReadJob>(&job)) Post(ReadDone{read->id, false, {}});
      }
      WaitForWork(nextAttempt);
    }
    Disconnect();
  }

  void WaitForWork(Clock::time_point nextAttempt) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stop || !jobs.empty()) return;
    }
    pollfd fds[2] = {{wake[0], POLLIN, 0}, {subscriber ? subscriber->fd : -1, POLLIN, 0}};
    int timeout = 1000;
    if (!command) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(nextAttempt - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 1000));
    }
    poll(fds, 2, timeout);
    char buffer[64];
    while (wake[0] >= 0 && read(wake[0], buffer, sizeof buffer) > 0) {
    }
  }

  redisContext* Open(std::string& reason) {
    redisContext* c =
        redisConnectWithTimeout(address.host.c_str(), address.port, ToTimeval(options.connectTimeout));
    if (!c || c->err) {
      reason = c ? c->errstr : "out of memory";
      if (c) redisFree(c);
      return nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(socketMutex);
      sockets.insert(c->fd);
    }
    redisSetTimeout(c, ToTimeval(options.commandTimeout));
    if (!address.password.empty()) {
      Reply reply(static_cast<redisReply*>(
          redisCommand(c, "AUTH %b", address.password.data(), address.password.size())));
      if (!reply || reply->type == REDIS_REPLY_ERROR) {
        // The server's own message names no password.
        reason = reply ? std::string("the server refused the password: ") + reply->str : c->errstr;
        Free(c);
        return nullptr;
      }
    }
    return c;
  }

  bool Connect() {
    std::string reason;
    command = Open(reason);
    if (command) {
      Reply reply(static_cast<redisReply*>(address.database != 0
                                               ? redisCommand(command, "SELECT %d", address.database)
                                               : redisCommand(command, "PING")));
      if (!reply || reply->type == REDIS_REPLY_ERROR) {
        reason = reply ? reply->str : command->errstr;
        Disconnect();
      }
    }
    if (command) {
      subscriber = Open(reason);
      if (!subscriber) Disconnect();
    }
    if (!command) {
      if (!warned) {
        warned = true;
        Post(LogLine{LogLevel::Warning, "Realtime database: cannot reach " + RedactedAddress(address) + " (" +
                                            reason +
                                            "); the game plays on without online data and keeps trying"});
      }
      return false;
    }
    Post(StateChange{true});
    Post(LogLine{LogLevel::Info, std::string("Realtime database: ") +
                                     (warned ? "connected again to " : "connected to ") +
                                     RedactedAddress(address)});
    warned = false;
    CheckNotifications();
    subscribed.clear();
    try {
      Subscribe();
      for (const auto& [path, count] : watched) Refresh(path);
    } catch (const ConnectionLost& lost) {
      Drop(lost.reason);
      return false;
    }
    return true;
  }

  void Free(redisContext* c) {
    if (!c) return;
    {
      std::lock_guard<std::mutex> lock(socketMutex);
      sockets.erase(c->fd);
    }
    redisFree(c);
  }

  void Disconnect() {
    Free(command);
    Free(subscriber);
    command = nullptr;
    subscriber = nullptr;
  }

  void Drop(const std::string& reason) {
    const bool was = command != nullptr;
    Disconnect();
    if (was) Post(StateChange{false});
    if (!warned) {
      warned = true;
      Post(LogLine{LogLevel::Warning, "Realtime database: lost " + RedactedAddress(address) + " (" + reason +
                                          "); the game plays on without online data and keeps trying"});
    }
  }

  void CheckNotifications() {
    Reply reply(static_cast<redisReply*>(redisCommand(command, "CONFIG GET notify-keyspace-events")));
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 2)
      return;  // not allowed to ask: trust it
    const std::string flags(reply->element[1]->str ? reply->element[1]->str : "", reply->element[1]->len);
    const bool keyspace = flags.find('K') != std::string::npos;
    const bool strings = flags.find('$') != std::string::npos || flags.find('A') != std::string::npos;
    const bool hashes = flags.find('h') != std::string::npos || flags.find('A') != std::string::npos;
    if ((!keyspace || !strings || !hashes) && !warnedNotifications) {
      warnedNotifications = true;
      Post(LogLine{LogLevel::Warning,
                   "Realtime database: the server sends no keyspace notifications for strings and "
                   "hashes (notify-keyspace-events needs K, $ and h); followed values change only "
                   "after a reconnect"});
    }
  }

  Reply Call(int argc, const char** argv, const size_t* lengths) {
    Reply reply(static_cast<redisReply*>(redisCommandArgv(command, argc, argv, lengths)));
    if (!reply) throw ConnectionLost{command->errstr[0] ? command->errstr : "no answer"};
    return reply;
  }

  Reply Call(std::initializer_list<std::string> words) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& w : words) {
      argv.push_back(w.data());
      lengths.push_back(w.size());
    }
    return Call(static_cast<int>(argv.size()), argv.data(), lengths.data());
  }

  std::string Channel(const std::string& key) const {
    return "__keyspace@" + std::to_string(address.database) + "__:" + key;
  }

  void Subscribe() {
    if (!subscriber) return;
    std::set<std::string> keys;
    for (const auto& [path, count] : watched) {
      if (!path.empty()) keys.insert(path.front());
    }
    for (const std::string& key : keys) {
      if (subscribed.count(key)) continue;
      const std::string channel = Channel(key);
      redisAppendCommand(subscriber, "SUBSCRIBE %b", channel.data(), channel.size());
      subscribed.insert(key);
    }
    for (auto it = subscribed.begin(); it != subscribed.end();) {
      if (keys.count(*it)) {
        ++it;
        continue;
      }
      const std::string channel = Channel(*it);
      redisAppendCommand(subscriber, "UNSUBSCRIBE %b", channel.data(), channel.size());
      it = subscribed.erase(it);
    }
    int done = 0;
    while (!done) {
      if (redisBufferWrite(subscriber, &done) != REDIS_OK) throw ConnectionLost{subscriber->errstr};
    }
  }

  void Track(const WatchJob& watch) {
    if (watch.add) {
      ++watched[watch.path];
      pendingRefresh.push_back(watch.path);
    } else {
      auto it = watched.find(watch.path);
      if (it != watched.end() && --it->second <= 0) watched.erase(it);
    }
  }

  // Notifications say only that a key changed; the listeners of paths under it get a fresh read.
  void ReadSubscriber() {
    Subscribe();
    for (const DatabasePath& path : pendingRefresh) {
      if (watched.count(path)) Refresh(path);
    }
    pendingRefresh.clear();
    if (!subscriber) return;
    pollfd fd{subscriber->fd, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return;
    if (redisBufferRead(subscriber) != REDIS_OK) throw ConnectionLost{subscriber->errstr};
    std::set<std::string> changed;
    while (true) {
      void* raw = nullptr;
      if (redisGetReplyFromReader(subscriber, &raw) != REDIS_OK) throw ConnectionLost{subscriber->errstr};
      if (!raw) break;
      Reply reply(static_cast<redisReply*>(raw));
      if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 3) continue;
      const redisReply* kind = reply->element[0];
      const redisReply* channel = reply->element[1];
      if (kind->type != REDIS_REPLY_STRING || std::string(kind->str, kind->len) != "message") continue;
      const std::string prefix = Channel("");
      const std::string name(channel->str, channel->len);
      if (name.compare(0, prefix.size(), prefix) == 0) changed.insert(name.substr(prefix.size()));
    }
    for (const auto& [path, count] : watched) {
      if (!path.empty() && changed.count(path.front())) Refresh(path);
    }
  }

  void Refresh(const DatabasePath& path) {
    bool ok = false;
    DataSnapshot snapshot = Fetch(path, ok);
    if (ok) Post(ValueSeen{path, std::move(snapshot)});
  }

  void Execute(Job& job) {
    if (auto* read = std::get_if<ReadJob>(&job)) {
      bool ok = false;
      DataSnapshot snapshot = Fetch(read->path, ok);
      Post(ReadDone{read->id, ok, std::move(snapshot)});
    } else if (auto* write = std::get_if<WriteJob>(&job)) {
      Store(write->path, write->value);
    }
  }

  // The value at path; ok false for what this mapping cannot read (the whole tree).
  DataSnapshot Fetch(const DatabasePath& path, bool& ok) {
    ok = false;
    if (path.empty() || !RealtimeDatabase::IsValidPath(path)) return {};
    const std::string& key = path.front();
    Reply type = Call({"TYPE", key});
    const std::string kind = type->type == REDIS_REPLY_STATUS ? std::string(type->str, type->len) : "";
    Json value;
    size_t used = 1;
    if (kind == "string") {
      Reply reply = Call({"GET", key});
      if (reply->type == REDIS_REPLY_STRING) value = StoredValue(reply->str, reply->len);
    } else if (kind == "hash") {
      if (path.size() >= 2) {
        Reply reply = Call({"HGET", key, path[1]});
        if (reply->type == REDIS_REPLY_STRING) value = StoredValue(reply->str, reply->len);
        used = 2;
      } else {
        Reply reply = Call({"HGETALL", key});
        std::map<std::string, Json> fields;  // the database's order: keys ascending
        for (size_t i = 0; reply->type == REDIS_REPLY_ARRAY && i + 1 < reply->elements; i += 2) {
          const redisReply* field = reply->element[i];
          const redisReply* content = reply->element[i + 1];
          const std::string name(field->str, field->len);
          if (RealtimeDatabase::IsValidKey(name)) fields[name] = StoredValue(content->str, content->len);
        }
        value = Json::object();
        for (auto& [name, content] : fields) RealtimeDatabase::AppendMember(value, name, std::move(content));
      }
    }
    ok = true;
    const Json* node = &value;
    for (size_t i = used; i < path.size(); ++i) {
      if (!node->is_object()) return {};
      auto it = node->find(path[i]);
      if (it == node->end()) return {};
      node = &*it;
    }
    return DataSnapshot(*node);
  }

  void Store(const DatabasePath& path, const Json& value) {
    if (path.empty()) {
      Post(LogLine{LogLevel::Error, "Realtime database: the whole tree cannot be replaced; nothing written"});
      return;
    }
    const std::string& key = path.front();
    if (path.size() == 1) {
      Call({"MULTI"});
      Call({"DEL", key});
      if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
          if (!it->is_null()) Call({"HSET", key, it.key(), ToCompactJson(*it)});
        }
      } else if (!value.is_null()) {
        Call({"SET", key, ToCompactJson(value)});
      }
      Call({"EXEC"});
      return;
    }
    // Deeper: the hash field of the second key, changed as a whole under WATCH so a concurrent change
    // of the same field is not lost.
    for (int attempt = 0; attempt < 5; ++attempt) {
      Call({"WATCH", key});
      Reply type = Call({"TYPE", key});
      const std::string kind = type->type == REDIS_REPLY_STATUS ? std::string(type->str, type->len) : "";
      Json field;
      if (path.size() > 2 && kind == "hash") {
        Reply reply = Call({"HGET", key, path[1]});
        if (reply->type == REDIS_REPLY_STRING) field = StoredValue(reply->str, reply->len);
      }
      if (path.size() > 2) {
        Json* node = &field;
        for (size_t i = 2; i < path.size(); ++i) {
          if (!node->is_object()) *node = Json::object();
          node = &(*node)[path[i]];
        }
        *node = value;
      } else {
        field = value;
      }
      Call({"MULTI"});
      if (kind != "hash" && kind != "none") Call({"DEL", key});  // a plain value becomes a parent
      if (field.is_null() || (field.is_object() && field.empty())) {
        Call({"HDEL", key, path[1]});
      } else {
        Call({"HSET", key, path[1], ToCompactJson(field)});
      }
      Reply done = Call({"EXEC"});
      if (done->type != REDIS_REPLY_NIL) return;
    }
    Post(LogLine{LogLevel::Warning, "Realtime database: \"" + RealtimeDatabase::PathText(path) +
                                        "\" kept changing on the server; not written"});
  }

  RedisAddress address;
  Options options;
  std::thread worker;
  int wake[2] = {-1, -1};
  std::mutex socketMutex;  // the sockets of the connections, for cutting them short from the main thread
  std::set<int> sockets;

  // Shared with the main thread.
  std::mutex mutex;
  bool stop = false;
  std::vector<Job> jobs;
  std::vector<Outcome> outcomes;

  // Worker thread only.
  redisContext* command = nullptr;
  redisContext* subscriber = nullptr;
  std::map<DatabasePath, int> watched;
  std::vector<DatabasePath> pendingRefresh;
  std::set<std::string> subscribed;
  bool warned = false;
  bool warnedNotifications = false;

  // Main thread only.
  struct PendingRead {
    std::shared_ptr<DatabaseRead> read;
    int frame = 0;
    bool done = false;
    bool ok = false;
    DataSnapshot snapshot;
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
  };
  uint64_t nextRead = 0;
  std::unordered_map<uint64_t, PendingRead> reads;
  std::vector<Listener> listeners;
  bool connected = false;
};

namespace {

// hiredis writes with write(2): a server that has gone away would end the whole game with SIGPIPE
// on the next command. Ignore it (unless someone chose a handler) so the write fails with EPIPE and
// the worker reconnects like for any other lost connection.
void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
}

}  // namespace

RedisRealtimeDatabase::RedisRealtimeDatabase(RedisAddress address, Options options) {
  IgnoreBrokenPipes();
  impl_ = std::make_unique<Impl>(std::move(address), options);
}

RedisRealtimeDatabase::~RedisRealtimeDatabase() = default;

bool RedisRealtimeDatabase::IsConnected() const {
  return impl_->connected;
}

std::shared_ptr<DatabaseRead> RedisRealtimeDatabase::Read(const DatabasePath& path) {
  auto read = std::make_shared<DatabaseRead>();
  const uint64_t id = ++impl_->nextRead;
  Impl::PendingRead pending;
  pending.read = read;
  pending.frame = Time::frameCount();
  impl_->reads.emplace(id, std::move(pending));
  impl_->Push(ReadJob{id, path});
  return read;
}

bool RedisRealtimeDatabase::ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
                                    std::string& error) {
  // An id that Poll does not know: it leaves the answer alone if it comes after the wait.
  const uint64_t id = ++impl_->nextRead;
  impl_->Push(ReadJob{id, path});
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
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
        if (!ok) error = "the Redis server cannot be reached";
        return ok;
      }
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  error = "the Redis server did not answer in time";
  return false;
}

void RedisRealtimeDatabase::SetRawJson(const DatabasePath& path, const std::string& json) {
  Json value;
  std::string error;
  if (!RealtimeDatabase::IsValidPath(path)) {
    Debug::LogError("Realtime database: \"" + RealtimeDatabase::PathText(path) +
                    "\" is not a usable path; nothing written");
    return;
  }
  if (!RealtimeDatabase::ParseOutsideJson(json, value, error)) {
    Debug::LogError("Realtime database: nothing written: " + error);
    return;
  }
  impl_->Push(WriteJob{path, std::move(value)});
}

ListenerId RedisRealtimeDatabase::AddValueListener(const DatabasePath& path, ValueListener listener) {
  static ListenerId serial = 0;
  Impl::Listener entry;
  entry.id = ++serial;
  entry.path = path;
  entry.callback = std::move(listener);
  entry.frame = Time::frameCount();
  impl_->listeners.push_back(std::move(entry));
  impl_->Push(WatchJob{path, true});
  return impl_->listeners.back().id;
}

void RedisRealtimeDatabase::RemoveValueListener(ListenerId id) {
  auto& list = impl_->listeners;
  auto it = std::find_if(list.begin(), list.end(), [id](const Impl::Listener& l) { return l.id == id; });
  if (it == list.end()) return;
  impl_->Push(WatchJob{it->path, false});
  list.erase(it);
}

void RedisRealtimeDatabase::Poll() {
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
    } else if (auto* seen = std::get_if<ValueSeen>(&outcome)) {
      for (Impl::Listener& listener : impl_->listeners) {
        if (listener.path != seen->path) continue;
        listener.hasNews = true;
        listener.news = seen->snapshot;
      }
    } else if (auto* line = std::get_if<LogLine>(&outcome)) {
      Debug::Write(line->level, line->text);
    } else if (auto* state = std::get_if<StateChange>(&outcome)) {
      impl_->connected = state->connected;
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
