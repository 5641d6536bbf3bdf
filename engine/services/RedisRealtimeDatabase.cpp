/*
 * Redis backend of the realtime database: the main thread queues jobs, one worker thread talks to
 * the server, and the outcomes wait in a list until Poll hands them to reads and listeners. The
 * worker keeps two connections, one for commands and one for keyspace notifications; a
 * notification names only the changed key, so the value is read again. The two lists and the stop
 * flag share one mutex, the open sockets have another, and the connections and watch counts belong
 * to the worker. While the server is away, reads fail, writes are dropped and the worker retries
 * with a growing delay. Without hiredis, opening just returns null.
 */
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
#include "engine/services/DatabaseFrontEnd.h"
#include "engine/services/RedisTree.h"
#endif

namespace engine {

#if !VELMORA_HAVE_HIREDIS

std::unique_ptr<IRealtimeDatabase> OpenRedisDatabase(const RedisAddress& address) {
  // The null below sends RealtimeDatabase::OpenDefault on to the embedded database.
  Debug::LogError("Realtime database: this build has no Redis client; " + RedactedAddress(address) +
                  " is not used and the embedded database is");
  return nullptr;
}

#else

std::unique_ptr<IRealtimeDatabase> OpenRedisDatabase(const RedisAddress& address) {
  if (!IsLoopbackHost(address.host)) {
    Debug::LogWarning("Realtime database: " + RedactedAddress(address) +
                      " is spoken to directly, which is for a trusted network only: whoever reads the "
                      "password can rewrite every record; use the online service (https://) instead");
  }
  // No connection exists yet when this returns; the worker makes it later. An unreachable server
  // therefore does not lead to the embedded database.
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
// A listener added to or removed from path. Track handles these, and Execute passes over them.
struct WatchJob {
  DatabasePath path;
  bool add;
};
struct BoardJob {
  uint64_t id;
  int count;
  std::string own;
};
using Job = std::variant<ReadJob, WriteJob, WatchJob, BoardJob>;

using worker::BoardDone;
using worker::LogLine;
using worker::ReadDone;
using worker::StateChange;
using worker::ValueSeen;
using Outcome = std::variant<ReadDone, BoardDone, ValueSeen, LogLine, StateChange>;

Clock::duration Span(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct RedisRealtimeDatabase::Impl {
  Impl(RedisAddress a, Options o) : address(std::move(a)), options(o) {
    // Non-blocking, so Wake cannot stall the main thread and the draining loop in WaitForWork ends
    // once the pipe is empty. Without a pipe the worker still looks for jobs whenever its poll
    // times out.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    // Started in the body, not the initialiser list: the worker uses the mutex, lists and flags
    // declared after it, which must be initialised first.
    worker = std::thread([this] { Run(); });
  }

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set before the wake and the socket shutdown, so that a worker brought out of a wait finds
      // it on its next round.
      stop = true;
    }
    Wake();
    {
      // A command waiting on a silent server is cut short.
      std::lock_guard<std::mutex> lock(socketMutex);
      // shutdown and not close: it ends a blocked read, while the descriptor stays with its link
      // and its number cannot be reused meanwhile.
      for (int fd : sockets) shutdown(fd, SHUT_RDWR);
    }
    // Joined before the pipe is closed, since the worker polls and reads it until it ends.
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
      // A failed write on a full pipe does no harm: the bytes already there wake the worker, which
      // takes the whole job list at once.
      [[maybe_unused]] ssize_t n = write(wake[1], &byte, 1);
    }
  }

  // ---- worker thread ----
  void Post(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex);
    outcomes.push_back(std::move(outcome));
  }

  // One round takes all queued jobs, counts watch changes, connects if it is time, runs the jobs
  // and reads notifications, fails what is left, then sleeps until there is work or a retry is
  // due.
  void Run() {
    Clock::time_point nextAttempt = Clock::now();
    while (true) {
      std::vector<Job> batch;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop) break;
        batch.swap(jobs);
      }
      // Counted before connecting and even without a connection: the batch is discarded at the end
      // of the round, and Connect needs the counts to subscribe and refresh.
      for (Job& job : batch) {
        if (auto* watch = std::get_if<WatchJob>(&job)) Track(*watch);
      }
      if (!command && Clock::now() >= nextAttempt && !Connect()) nextAttempt = Backoff();
      // A connection that has served for a while ends the outage: the next failure is news again.
      if (command && outage && Clock::now() - connectedAt >= Span(options.retryMax)) {
        outage = false;
        delay = options.retryMin;
      }
      // Number of jobs that need no further answer. If the connection is lost in the third of five
      // jobs it is 2: two are erased, and the other three are failed or dropped below.
      size_t finished = 0;
      try {
        if (command) {
          for (; finished < batch.size(); ++finished) Execute(batch[finished]);
          ReadSubscriber();
        }
      } catch (const RedisFailure& lost) {
        if (lost.tooLarge) {
          // The test is needed because ReadSubscriber can throw as well, when every job is already
          // counted.
          if (finished < batch.size()) ++finished;  // that job has had its answer
          DropQuietly();
        } else {
          Drop(lost.reason);
        }
        nextAttempt = Backoff();
      }
      batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(finished));
      // Whatever is left could not be done: reads fail, writes are dropped.
      for (Job& job : batch) {
        if (auto* read = std::get_if<ReadJob>(&job)) Post(ReadDone{read->id, false, {}});
        if (auto* board = std::get_if<BoardJob>(&job)) Post(BoardDone{board->id, false, {}});
      }
      WaitForWork(nextAttempt);
    }
    Disconnect();
  }

  // The time of the next attempt after a failure of any kind; the delay doubles up to retryMax and
  // starts again only once a connection has served for a while.
  Clock::time_point Backoff() {
    // Uses the delay before doubling it: with retryMin 1 and retryMax 10 the waits are 1, 2, 4, 8,
    // 10 and 10 seconds.
    const Clock::time_point next = Clock::now() + Span(delay);
    delay = std::min(delay * 2, options.retryMax);
    return next;
  }

  void WaitForWork(Clock::time_point nextAttempt) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A job pushed after this check has also written to the pipe, so the poll below returns at
      // once and no wake-up is lost.
      if (stop || !jobs.empty()) return;
    }
    // poll skips negative descriptors, so a missing pipe or subscriber needs no special case.
    pollfd fds[2] = {{wake[0], POLLIN, 0}, {subscriber ? subscriber->Fd() : -1, POLLIN, 0}};
    int timeout = 1000;
    if (!command) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(nextAttempt - Clock::now()).count();
      // Sleeps until the next attempt but at most a second; an attempt already overdue gives 0.
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 1000));
    } else if (outage) {
      // Wakes once retryMax has passed, so that Run can end the outage even with nothing to do.
      // The extra millisecond avoids waking just short of it: 2.5 seconds gives 2501.
      timeout = static_cast<int>(options.retryMax * 1000) + 1;
    }
    poll(fds, 2, timeout);
    char buffer[64];
    // Emptied completely, or the next poll would return at once for old bytes. Notifications are
    // left for ReadSubscriber.
    while (wake[0] >= 0 && read(wake[0], buffer, sizeof buffer) > 0) {
    }
  }

  std::unique_ptr<RedisLink> Open(std::string& reason) {
    RedisLink::Timeouts timeouts;
    timeouts.connect = options.connectTimeout;
    timeouts.command = options.commandTimeout;
    std::unique_ptr<RedisLink> link = RedisLink::Open(address, timeouts, reason);
    if (link) {
      std::lock_guard<std::mutex> lock(socketMutex);
      // Listed so that the destructor can cut short a command that is waiting on this socket.
      sockets.insert(link->Fd());
    }
    return link;
  }

  void Warn(const std::string& text) {
    if (outage) return;  // one warning per outage
    outage = true;
    Post(LogLine{LogLevel::Warning, text});
  }

  // Opens both connections or keeps neither. Subscriptions need their own, because a subscribed
  // Redis connection does not take ordinary commands in the classic protocol.
  bool Connect() {
    std::string reason;
    command = Open(reason);
    if (command) {
      subscriber = Open(reason);
      if (!subscriber) Disconnect();
    }
    if (!command) {
      Warn("Realtime database: cannot reach " + RedactedAddress(address) + " (" + reason +
           "); the game plays on without online data and keeps trying");
      return false;
    }
    connectedAt = Clock::now();
    // A new connection has no subscriptions on the server, so Subscribe must send them all again.
    subscribed.clear();
    try {
      CheckNotifications();
      // Before the reads: in the other order a change between the read and the subscription would
      // go unnoticed.
      Subscribe();
      // Changes made while there was no connection sent no notification here, so each watched path
      // is read afresh.
      for (const auto& [path, count] : watched) Refresh(path);
    } catch (const RedisFailure& lost) {
      if (lost.tooLarge) {
        DropQuietly();
      } else {
        Drop(lost.reason);
      }
      return false;
    }
    // The line before the state: whoever sees the connection up finds the line already written.
    if (!announced) {
      // outage stays set until Run has seen the connection last for retryMax. A connection that
      // keeps dropping sooner gives one warning and one of these lines, not a pair for each
      // attempt.
      announced = true;
      Post(LogLine{LogLevel::Info, std::string("Realtime database: ") +
                                       (outage ? "connected again to " : "connected to ") +
                                       RedactedAddress(address)});
    }
    Post(StateChange{true});
    return true;
  }

  void Forget(std::unique_ptr<RedisLink>& link) {
    if (!link) return;
    {
      std::lock_guard<std::mutex> lock(socketMutex);
      // Taken off the list before the link goes, so the destructor cannot shut down a descriptor
      // number that has since been given to something else.
      sockets.erase(link->Fd());
    }
    link.reset();
  }

  void Disconnect() {
    Forget(command);
    Forget(subscriber);
  }

  void Drop(const std::string& reason) {
    const bool was = command != nullptr;
    Disconnect();
    if (was) Post(StateChange{false});
    // Must come before Warn, which sets outage.
    if (!outage) announced = false;  // a new outage: its end is news too
    Warn("Realtime database: lost " + RedactedAddress(address) + " (" + reason +
         "); the game plays on without online data and keeps trying");
  }

  // A reply larger than its path may hold: the read fails with one warning for that path. Found
  // before reading, the connection stays; found while reading, the rest of the reply is in flight and
  // the connection goes (quietly: it is not an outage), through the usual backoff.
  void TooLarge(const DatabasePath& path, const RedisFailure& failure) {
    // insert reports true only the first time, and paths are not taken out again, so each path
    // warns once in the life of this backend.
    if (oversized.insert(RealtimeDatabase::PathText(path)).second) {
      Post(LogLine{LogLevel::Warning, "Realtime database: \"" + RealtimeDatabase::PathText(path) +
                                          "\" not read: " + failure.reason});
    }
    // Passed on to Run or Connect, which drop the connection quietly.
    if (!failure.intact) throw failure;
  }

  // Like Drop but without the warning, and outage and announced stay as they are.
  void DropQuietly() {
    const bool was = command != nullptr;
    Disconnect();
    if (was) Post(StateChange{false});
  }

  void CheckNotifications() {
    RedisReply reply = command->Call({"CONFIG", "GET", "notify-keyspace-events"});
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 2) return;  // not allowed to ask: trust it
    // CONFIG GET answers with the name followed by its value, so the flags are the second element.
    const std::string flags = ReplyText(reply->element[1]);
    const bool keyspace = flags.find('K') != std::string::npos;
    // In Redis, A stands for a group of event classes that includes $ and h but not K. "KA" is
    // enough, while "K$" lacks the hashes and gives the warning.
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

  std::string Channel(const std::string& key) const {
    // The channel name Redis uses for keyspace events: key "scores" in database 0 gives
    // "__keyspace@0__:scores".
    return "__keyspace@" + std::to_string(address.database) + "__:" + key;
  }

  void Subscribe() {
    if (!subscriber) return;
    std::set<std::string> keys;
    for (const auto& [path, count] : watched) {
      // Only the first part of a path is a Redis key, so "scores/sam" and "scores/ann" share one
      // subscription. The root has no first part and is left out.
      if (!path.empty()) keys.insert(path.front());
    }
    for (const std::string& key : keys) {
      if (subscribed.count(key)) continue;
      subscriber->Send({"SUBSCRIBE", Channel(key)});
      subscribed.insert(key);
    }
    for (auto it = subscribed.begin(); it != subscribed.end();) {
      if (keys.count(*it)) {
        ++it;
        continue;
      }
      subscriber->Send({"UNSUBSCRIBE", Channel(*it)});
      // erase returns the next element; stepping on from the erased one would be invalid.
      it = subscribed.erase(it);
    }
  }

  void Track(const WatchJob& watch) {
    if (watch.add) {
      // Counts listeners per path: with two on the same path, removing one leaves 1 and the path
      // stays watched.
      ++watched[watch.path];
      // Needed even when the path is already watched, because the new listener has yet to be told
      // the current value.
      pendingRefresh.push_back(watch.path);
    } else {
      auto it = watched.find(watch.path);
      if (it != watched.end() && --it->second <= 0) watched.erase(it);
    }
  }

  // Notifications say only that a key changed; the listeners of paths under it get a fresh read.
  void ReadSubscriber() {
    // Subscribes before the first reads, for the same reason as in Connect.
    Subscribe();
    for (const DatabasePath& path : pendingRefresh) {
      // The listener may have been removed again before its first read.
      if (watched.count(path)) Refresh(path);
    }
    // Reached only if no refresh threw; after a lost connection the list is kept for the next
    // round that has one.
    pendingRefresh.clear();
    if (!subscriber) return;
    // A set, so several notifications for one key in the same round lead to one read per watched
    // path.
    std::set<std::string> changed;
    for (RedisReply& reply : subscriber->TakePushed()) {
      if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 3) continue;
      // Confirmations of SUBSCRIBE and UNSUBSCRIBE are arrays of three elements as well and are
      // skipped here.
      if (ReplyText(reply->element[0]) != "message") continue;
      const std::string prefix = Channel("");
      const std::string name = ReplyText(reply->element[1]);
      if (name.compare(0, prefix.size(), prefix) == 0) changed.insert(name.substr(prefix.size()));
    }
    for (const auto& [path, count] : watched) {
      if (!path.empty() && changed.count(path.front())) Refresh(path);
    }
  }

  void Refresh(const DatabasePath& path) {
    bool ok = false;
    try {
      DataSnapshot snapshot = redis_tree::Fetch(*command, path, ok);
      // Nothing is posted when the fetch is not ok, so listeners hear nothing of it.
      if (ok) Post(ValueSeen{path, std::move(snapshot)});
    } catch (const RedisFailure& failure) {
      if (!failure.tooLarge) throw;
      TooLarge(path, failure);
    }
  }

  void Execute(Job& job) {
    if (auto* read = std::get_if<ReadJob>(&job)) {
      bool ok = false;
      try {
        DataSnapshot snapshot = redis_tree::Fetch(*command, read->path, ok);
        Post(ReadDone{read->id, ok, std::move(snapshot)});
      } catch (const RedisFailure& failure) {
        if (!failure.tooLarge) throw;
        // Answered before TooLarge, which may throw; Run then counts this job as finished, so the
        // read is not answered twice.
        Post(ReadDone{read->id, false, {}});
        TooLarge(read->path, failure);
      }
    } else if (auto* write = std::get_if<WriteJob>(&job)) {
      std::string warning;
      // A refused write only reaches the log; the caller of SetRawJson is not told.
      if (!redis_tree::Store(*command, write->path, write->value, warning))
        Post(LogLine{LogLevel::Warning, "Realtime database: " + warning});
    } else if (auto* board = std::get_if<BoardJob>(&job)) {
      // A lost connection throws before anything is posted, and Run then answers the query as
      // failed.
      Post(BoardDone{board->id, true, redis_tree::ReadLeaderboard(*command, board->count, board->own)});
    }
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
  std::unique_ptr<RedisLink> command;
  std::unique_ptr<RedisLink> subscriber;
  std::map<DatabasePath, int> watched;
  std::vector<DatabasePath> pendingRefresh;
  std::set<std::string> subscribed;
  std::set<std::string> oversized;
  // Taken from options, which must therefore stay declared above it.
  double delay = options.retryMin;
  Clock::time_point connectedAt;
  bool outage = false;     // warned, and no connection has served for retryMax since
  bool announced = false;  // the connection of this outage (or the first) was logged
  bool warnedNotifications = false;

  // Main thread only.
  DatabaseFrontEnd front;
  // Shared by reads and leaderboard queries and raised before use, so the first id is 1.
  uint64_t nextRead = 0;
  bool connected = false;
};

namespace {

// hiredis writes with write(2): a server that has gone away would end the whole game with SIGPIPE
// on the next command. Ignore it (unless someone chose a handler) so the write fails with EPIPE and
// the worker reconnects like for any other lost connection.
void IgnoreBrokenPipes() {
  struct sigaction current {};
  // With no new action given, this call only asks for the current one.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
}

}  // namespace

RedisRealtimeDatabase::RedisRealtimeDatabase(RedisAddress address, Options options) {
  // Before Impl, whose thread may write to a socket at once.
  IgnoreBrokenPipes();
  impl_ = std::make_unique<Impl>(std::move(address), options);
}

// Defined here because Impl is complete only in this source file, and unique_ptr needs that to
// delete it.
RedisRealtimeDatabase::~RedisRealtimeDatabase() = default;

bool RedisRealtimeDatabase::IsConnected() const {
  // Changes only when Poll takes the outcomes, so it can lag behind the worker's real state.
  return impl_->connected;
}

std::shared_ptr<DatabaseRead> RedisRealtimeDatabase::Read(const DatabasePath& path) {
  const uint64_t id = ++impl_->nextRead;
  std::shared_ptr<DatabaseRead> read = impl_->front.AddRead(id);
  impl_->Push(ReadJob{id, path});
  return read;
}

std::shared_ptr<LeaderboardRead> RedisRealtimeDatabase::ReadLeaderboard(int count,
                                                                        const std::string& ownLogin) {
  const uint64_t id = ++impl_->nextRead;
  std::shared_ptr<LeaderboardRead> read = impl_->front.AddBoard(id);
  impl_->Push(BoardJob{id, count, ownLogin});
  return read;
}

// Blocks the main thread, looking through the outcomes every 2 ms for its own id. The others stay
// in place and in order for the next Poll.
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
    // Checked after looking, so a timeout of 0 still looks once.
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
  // Parsed on the calling thread, so bad text is logged at once and the worker only gets a
  // finished value.
  if (!RealtimeDatabase::ParseOutsideJson(json, value, error)) {
    Debug::LogError("Realtime database: nothing written: " + error);
    return;
  }
  impl_->Push(WriteJob{path, std::move(value)});
}

ListenerId RedisRealtimeDatabase::AddValueListener(const DatabasePath& path, ValueListener listener) {
  const ListenerId id = impl_->front.AddListener(path, std::move(listener));
  impl_->Push(WatchJob{path, true});
  return id;
}

void RedisRealtimeDatabase::RemoveValueListener(ListenerId id) {
  DatabasePath path;
  // Queued only when a listener was really removed; otherwise the count in Track could fall for a
  // path that still has listeners.
  if (impl_->front.RemoveListener(id, &path)) impl_->Push(WatchJob{path, false});
}

void RedisRealtimeDatabase::Poll() {
  std::vector<Outcome> outcomes;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Swapped out under the lock and handled after it is released: a callback that starts a read
    // goes through Push, which takes the same mutex and would deadlock.
    outcomes.swap(impl_->outcomes);
  }
  for (Outcome& outcome : outcomes) impl_->front.Take(outcome, impl_->connected);
  // Nothing completes in the frame it started; callbacks may start reads and add listeners.
  impl_->front.Deliver();
}

#endif

}  // namespace engine
