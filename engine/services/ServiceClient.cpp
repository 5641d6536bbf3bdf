/*
 * Turns the game's reads, writes and leaderboard queries into HTTP requests, and the answers into
 * outcomes. A call from the game only queues a job; Next moves one job into current_ and sets
 * busy_, and nothing else goes out until Done has taken its answer. Results, log lines and
 * connection changes gather in outcomes_ until TakeOutcomes or TakeRead removes them. Writes
 * without an acknowledgement wait in unsent_, one per path, behind a delay that grows with each
 * failure. The event stream runs beside this with a delay of its own.
 */
#include "engine/services/ServiceClient.h"

#include <algorithm>
#include <chrono>

#include "engine/services/LeaderboardJson.h"
#include "engine/services/RedisTree.h"

namespace engine {

using namespace service;

// base_ is built from address_, not from the parameter, which has been moved from by then. This
// relies on address_ being declared before base_ in the class.
ServiceClient::ServiceClient(DatabaseAddress address, ServiceOptions options)
    : address_(std::move(address)),
      options_(options),
      base_(address_.Url()),
      delay_(options.retryMin),
      streamWait_(options.retryMin) {}

double ServiceClient::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The loop variable is unsigned so that bytes from 0x80 up give a valid index into kHex. A space
// (0x20) becomes %20, and a slash inside a key becomes %2F, so a key cannot add a segment to the
// URL.
std::string ServiceClient::Escape(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The path {"scores", "a b"} gives base_ + "/v1/data/scores/a%20b"; an empty path gives the bare
// /v1/data.
std::string ServiceClient::DataUrl(const DatabasePath& path) const {
  std::string url = base_ + "/v1/data";
  for (const std::string& key : path) url += "/" + Escape(key);
  return url;
}

// ---- the game's side ----

void ServiceClient::Read(uint64_t id, const DatabasePath& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(ReadJob{id, path});
}

void ServiceClient::Leaderboard(uint64_t id, int count, const std::string& ownLogin) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(BoardJob{id, count, ownLogin});
}

void ServiceClient::Write(const DatabasePath& path, std::string json, std::string token) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(WriteJob{path, std::move(json), std::move(token)});
}

void ServiceClient::FollowAdtype() {
  std::lock_guard<std::mutex> lock(mutex_);
  followAdtype_ = true;
}

bool ServiceClient::Following() {
  std::lock_guard<std::mutex> lock(mutex_);
  return followAdtype_;
}

// The swap empties the list under the lock and keeps the order in which the outcomes were posted.
std::vector<Outcome> ServiceClient::TakeOutcomes() {
  std::vector<Outcome> out;
  std::lock_guard<std::mutex> lock(mutex_);
  out.swap(outcomes_);
  return out;
}

// True means the read has finished, not that it succeeded: ok tells that, and snapshot is left
// untouched when ok is false. Outcomes of other kinds or ids stay in the list in their order.
bool ServiceClient::TakeRead(uint64_t id, bool& ok, DataSnapshot& snapshot) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = outcomes_.begin(); it != outcomes_.end(); ++it) {
    auto* done = std::get_if<ReadDone>(&*it);
    if (!done || done->id != id) continue;
    ok = done->ok;
    if (ok) snapshot = std::move(done->snapshot);
    outcomes_.erase(it);
    return true;
  }
  return false;
}

// ---- the transport's side ----

void ServiceClient::Post(Outcome outcome) {
  // The caller must hold mutex_. Taking it here would deadlock, since std::mutex is not recursive
  // and the callers already have it.
  outcomes_.push_back(std::move(outcome));
}

// Counts only fresh jobs. Writes waiting in unsent_ are reported through RetryAt, so a transport
// has to look at both.
bool ServiceClient::HasQueued() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !jobs_.empty();
}

double ServiceClient::RetryAt() {
  std::lock_guard<std::mutex> lock(mutex_);
  return unsent_.empty() ? 0 : nextAttempt_;
}

// Reads tokens_, so it runs under the lock that Next holds.
ServiceRequest ServiceClient::RequestFor(Job& job) {
  ServiceRequest request;
  request.method = "GET";
  if (auto* read = std::get_if<ReadJob>(&job)) {
    request.url = DataUrl(read->path);
    request.limit = ReplyLimitFor(read->path);
  } else if (auto* board = std::get_if<BoardJob>(&job)) {
    // The count is brought into 1..100 here: 0 asks for 1 and 500 asks for 100.
    request.url = base_ + "/v1/leaderboard?count=" + std::to_string(std::clamp(board->count, 1, 100));
    if (!board->own.empty()) request.url += "&login=" + Escape(board->own);
    request.limit = redis_limits::kSmall * 4;
  } else {
    WriteJob& write = std::get<WriteJob>(job);
    const bool record = write.path.size() == 2 && write.path[0] == "scores";
    request.method = "PUT";
    request.url = DataUrl(write.path);
    request.body = write.json;
    request.token = write.token;
    // A token given by the caller wins; the one remembered from an earlier answer only fills the
    // gap, and only for a path of the form scores/login.
    if (record && request.token.empty()) {
      auto it = tokens_.find(write.path[1]);
      if (it != tokens_.end()) request.token = it->second;
    }
    request.limit = redis_limits::kSmall;
  }
  return request;
}

bool ServiceClient::Next(double now, ServiceRequest& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // While a request is out no job moves to unsent_ either, so the write in flight is never older
  // than the one waiting for the same path.
  if (busy_) return false;
  while (!jobs_.empty()) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (now < nextAttempt_) {
      // Within the delay after a failure: nothing goes out.
      if (auto* read = std::get_if<ReadJob>(&job)) Post(ReadDone{read->id, false, {}});
      if (auto* board = std::get_if<BoardJob>(&job)) Post(BoardDone{board->id, false, {}});
      // A later write to the same path replaces the earlier one, so only the newest value is sent
      // after the delay.
      if (auto* write = std::get_if<WriteJob>(&job)) unsent_[write->path] = *write;
      continue;
    }
    // Kept until Done, which needs the job to know what the answer belongs to.
    current_ = std::move(job);
    busy_ = true;
    out = RequestFor(current_);
    return true;
  }
  // Fresh jobs go first. If one of them writes a path that also waits here, its acknowledgement
  // removes the older value before it can overwrite the newer one.
  if (!unsent_.empty() && now >= nextAttempt_) {
    auto first = unsent_.begin();
    current_ = std::move(first->second);
    unsent_.erase(first);
    busy_ = true;
    out = RequestFor(current_);
    return true;
  }
  return false;
}

void ServiceClient::Warn(const std::string& text) {
  if (outage_) return;
  outage_ = true;
  Post(LogLine{LogLevel::Warning, text});
}

// A failure of any kind: one warning per outage, and nothing is tried before the delay is over. An
// outage ends only when the service has answered for retryMax since its last failure, so a service that
// comes and goes is one warning, not one per flip.
void ServiceClient::Failed(const std::string& reason, double now) {
  if (connected_) {
    connected_ = false;
    Post(StateChange{false});
  }
  // Cleared only when a new outage begins, so a connection that flips within one outage gets a
  // single "connected again" line, though each flip still posts its StateChange.
  if (!outage_) announced_ = false;
  Warn("Realtime database: " + std::string(everReached_ ? "lost " : "cannot reach ") + base_ + " (" + reason +
       "); the game plays on without online data and keeps trying");
  lastFailure_ = now;
  // The current delay is used before it is doubled: with the default options, failures in a row
  // wait 0.25, 0.5, 1, 2 and then 2 seconds each.
  nextAttempt_ = now + delay_;
  delay_ = std::min(delay_ * 2, options_.retryMax);
}

void ServiceClient::Reached(double now) {
  if (!connected_) {
    // The line before the state: whoever sees the connection up finds the line already written.
    if (!announced_) {
      announced_ = true;
      Post(LogLine{LogLevel::Info, std::string("Realtime database: ") +
                                       (outage_ ? "connected again to " : "connected to ") + base_});
    }
    connected_ = true;
    Post(StateChange{true});
  }
  everReached_ = true;
  // With retryMax at 2 and the last failure at second 10, an answer at 11 leaves the outage and
  // the grown delay in place; one at 12 or later ends both.
  if (outage_ && now - lastFailure_ >= options_.retryMax) {
    outage_ = false;
    delay_ = options_.retryMin;
  }
}

// What came back counts as the service reached unless it is a gateway's "not now".
bool ServiceClient::Usable(const ServiceAnswer& answer, double now) {
  if (!answer.reached) {
    if (answer.tooLarge) return false;  // reached, but the answer is refused; not an outage
    Failed(answer.error, now);
    return false;
  }
  // Statuses below 500, refusals such as 404 included, count as the service being reached; the
  // caller judges them.
  if (answer.status >= 500) {
    Failed("the service answered " + std::to_string(answer.status), now);
    return false;
  }
  Reached(now);
  return true;
}

void ServiceClient::TooLarge(const DatabasePath& path, const std::string& reason) {
  // insert reports whether the path is new, so each path is warned about once however often it is
  // read.
  if (oversized_.insert(RealtimeDatabase::PathText(path)).second) {
    Post(LogLine{LogLevel::Warning,
                 "Realtime database: \"" + RealtimeDatabase::PathText(path) + "\" not read: " + reason});
  }
}

void ServiceClient::Done(const ServiceAnswer& answer, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a request out, current_ is a job already settled, and answering it again would post a
  // second outcome.
  if (!busy_) return;
  busy_ = false;
  if (auto* read = std::get_if<ReadJob>(&current_)) {
    if (answer.tooLarge) TooLarge(read->path, answer.error);
    // Whatever goes wrong, a read still ends in one ReadDone, so whoever waits for its id gets an
    // answer.
    if (!Usable(answer, now) || answer.status != 200) return Post(ReadDone{read->id, false, {}});
    Json value;
    std::string error;
    if (!RealtimeDatabase::ParseOutsideJson(answer.body, value, error))
      return Post(ReadDone{read->id, false, {}});
    // A JSON null is a successful read of a path with no value, passed on as an empty snapshot.
    Post(ReadDone{read->id, true, value.is_null() ? DataSnapshot() : DataSnapshot(std::move(value))});
  } else if (auto* board = std::get_if<BoardJob>(&current_)) {
    engine::Leaderboard result;
    std::string error;
    // Usable comes first because it also updates the connection state, which must happen even when
    // the body is never parsed.
    const bool ok =
        Usable(answer, now) && answer.status == 200 && ParseLeaderboardJson(answer.body, result, error);
    Post(BoardDone{board->id, ok, std::move(result)});
  } else if (auto* write = std::get_if<WriteJob>(&current_)) {
    WriteAnswered(*write, answer, now);
  }
}

void ServiceClient::WriteAnswered(WriteJob& write, const ServiceAnswer& answer, double now) {
  const bool record = write.path.size() == 2 && write.path[0] == "scores";
  // A token in the answer is kept whatever the status (a claim not yet on a replica still is ours).
  if (answer.reached && record) {
    Json body;
    std::string error;
    if (RealtimeDatabase::ParseOutsideJson(answer.body, body, error) && body.is_object() &&
        body.contains("token") && body["token"].is_string()) {
      tokens_[write.path[1]] = body["token"].get<std::string>();
      Post(TokenIssued{write.path[1], body["token"].get<std::string>()});
    }
  }
  if (!Usable(answer, now)) {
    // Not acknowledged: sent again (the latest value of the path) when the service is back. What waits
    // for this path is older: the queue is sent in order.
    unsent_[write.path] = write;
    unsent_[write.path].token = "";
    return;
  }
  // The service has given its verdict, so nothing for this path is sent again, even when the
  // status below is a refusal.
  unsent_.erase(write.path);
  if (answer.status == 401 || answer.status == 403) {
    if (!warnedRefused_) {
      warnedRefused_ = true;
      Post(LogLine{LogLevel::Warning,
                   "Realtime database: the service refused to write \"" +
                       RealtimeDatabase::PathText(write.path) + "\" (" + std::to_string(answer.status) +
                       ": it belongs to another game or needs its token); the game plays on"});
    }
  } else if (answer.status >= 400 && !warnedBad_) {
    warnedBad_ = true;
    Post(LogLine{LogLevel::Warning, "Realtime database: the service refused \"" +
                                        RealtimeDatabase::PathText(write.path) + "\" with " +
                                        std::to_string(answer.status)});
  }
}

// ---- the event stream ----

void ServiceClient::StreamEvent(const std::string& data) {
  // The length is checked before parsing, and parsing is done before the lock is taken, so the
  // other threads are not held up by it.
  if (data.size() > redis_limits::kProviderKey) return;
  Json value;
  std::string error;
  if (!RealtimeDatabase::ParseOutsideJson(data, value, error)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Post(ValueSeen{{"adtype"}, value.is_null() ? DataSnapshot() : DataSnapshot(std::move(value))});
}

bool ServiceClient::StreamBytes(const char* data, size_t size) {
  pendingEvent_.append(data, size);
  if (pendingEvent_.size() > redis_limits::kProviderKey + 64) {  // no event is that long
    pendingEvent_.clear();
    return false;
  }
  size_t end;
  // Network chunks need not end where events do. After "data: 5\n\nda" arrives, "5" goes to
  // StreamEvent and "da" stays for the next call to complete.
  while ((end = pendingEvent_.find("\n\n")) != std::string::npos) {
    const std::string event = pendingEvent_.substr(0, end);
    pendingEvent_.erase(0, end + 2);
    if (event.compare(0, 6, "data: ") != 0) continue;  // a keep-alive comment
    StreamEvent(event.substr(6));
  }
  return true;
}

double ServiceClient::StreamEnded(double ranSeconds) {
  // A half-received event must not be joined to the first bytes of the next stream.
  pendingEvent_.clear();
  if (ranSeconds > 5) streamWait_ = options_.retryMin;
  // Streams that keep ending early wait 0.25, 0.5, 1 and then 2 seconds by default; one that ran
  // over 5 seconds starts again from 0.25.
  const double wait = streamWait_;
  streamWait_ = std::min(streamWait_ * 2, options_.retryMax);
  return wait;
}

}  // namespace engine
