/*
 * Reads and writes a tree of JSON values on Redis and keeps a ranked index of score records beside
 * it. RedisLink opens the connection, sends commands and collects replies under a byte bound and a
 * deadline; a transport problem leaves it as a thrown RedisFailure, while a Redis error stays an
 * ordinary reply. The redis_tree functions build their commands on that link: reads probe the type
 * first, and read-modify-write changes run as WATCH, read, MULTI, EXEC and start over when EXEC
 * does not commit. Without hiredis only ReplyLimitFor is built.
 */
#include "engine/services/RedisTree.h"

namespace engine {

// Also the online service client's bounds, in builds without the Redis client.
size_t ReplyLimitFor(const DatabasePath& path) {
  if (path.empty()) return redis_limits::kSmall;
  if (path.front() == "adtype") return redis_limits::kProviderKey;
  // The path {"scores"} asks for the whole table and gets 64 MiB, while {"scores", login} or
  // anything below it concerns one record and gets 64 KiB.
  if (path.front() == "scores") return path.size() == 1 ? redis_limits::kScoreTable : redis_limits::kSmall;
  return redis_limits::kOther;
}

}  // namespace engine

#if VELMORA_HAVE_HIREDIS
#include <errno.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRankKey = "rank$scores";
std::string VersionKey(const std::string& login) {
  return "ver$scores$" + login;
}
std::string ClaimKey(const std::string& login) {
  return "claim$scores$" + login;
}

// Splits seconds into whole seconds and the rest in microseconds: 1.25 becomes tv_sec 1 and
// tv_usec 250000. The cast truncates, so the rest is not negative for a non-negative input.
timeval ToTimeval(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
  return tv;
}

// %g drops trailing zeros, so 1.0 reads "1" and 0.25 reads "0.25" in the timeout messages.
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// A stored text: JSON when it parses, otherwise the text itself.
Json StoredValue(const redisReply* reply) {
  const std::string text(reply->str, reply->len);
  Json value;
  std::string error;
  if (RealtimeDatabase::ParseOutsideJson(text, value, error)) return value;
  return Json(text);
}

// TYPE answers with a status reply such as "hash", "string" or "none". An error reply gives "",
// which matches none of the kinds the callers compare with.
std::string KindOf(const redisReply* reply) {
  return reply && reply->type == REDIS_REPLY_STATUS ? std::string(reply->str, reply->len) : "";
}

}  // namespace

void RedisReplyDeleter::operator()(redisReply* reply) const {
  if (reply) freeReplyObject(reply);
}

// Copies by length, so zero bytes inside a stored value survive.
std::string ReplyText(const redisReply* reply) {
  if (!reply) return "";
  if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
      reply->type == REDIS_REPLY_ERROR)
    return std::string(reply->str, reply->len);
  return "";
}

bool IsErrorReply(const redisReply* reply) {
  return reply && reply->type == REDIS_REPLY_ERROR;
}

// Takes integer replies and numbers sent as text. Null, nil and error replies count as 0, so a
// STRLEN sent to a hash key, which Redis answers with an error, reads as size 0.
long long ReplyInteger(const redisReply* reply) {
  if (!reply) return 0;
  if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
  if (reply->type == REDIS_REPLY_STRING) return std::strtoll(reply->str, nullptr, 10);
  return 0;
}

std::unique_ptr<RedisLink> RedisLink::Open(const RedisAddress& address, Timeouts timeouts,
                                           std::string& reason) {
  redisContext* c = redisConnectWithTimeout(address.host.c_str(), address.port, ToTimeval(timeouts.connect));
  if (!c || c->err) {
    // The text is copied into reason here because errstr lives inside the context, which redisFree
    // releases just below.
    reason = c ? c->errstr : "out of memory";
    if (c && c->err == REDIS_ERR_IO && (errno == EAGAIN || errno == EINPROGRESS))
      reason = "timed out after " + Seconds(timeouts.connect) + " s";
    if (c) redisFree(c);
    return nullptr;
  }
  // Writes to a server that stopped reading end with EAGAIN after this long.
  redisSetTimeout(c, ToTimeval(timeouts.command));
  // The constructor is private, so std::make_unique cannot reach it. The link takes over the
  // context before the first command; from there on each early return frees the connection through
  // the destructor.
  std::unique_ptr<RedisLink> link(new RedisLink());
  link->c_ = c;
  link->timeouts_ = timeouts;
  try {
    if (!address.password.empty()) {
      RedisReply reply = link->Call({"AUTH", address.password});
      // The server's own message names no password.
      if (IsErrorReply(reply.get())) {
        reason = "the server refused the password: " + ReplyText(reply.get());
        return nullptr;
      }
    }
    // One round trip proves that the server really answers: a TCP connection alone does not show a
    // missing password, whereas PING or SELECT then comes back as an error reply. Database 0 is
    // where a new connection starts, so it needs no SELECT.
    RedisReply reply = link->Call(address.database != 0
                                      ? std::vector<std::string>{"SELECT", std::to_string(address.database)}
                                      : std::vector<std::string>{"PING"});
    if (IsErrorReply(reply.get())) {
      reason = ReplyText(reply.get());
      return nullptr;
    }
  } catch (const RedisFailure& failure) {
    reason = failure.reason;
    return nullptr;
  }
  return link;
}

RedisLink::~RedisLink() {
  if (c_) redisFree(c_);
}

int RedisLink::Fd() const {
  return c_ ? c_->fd : -1;
}

// Only shuts the socket down and leaves the descriptor open, so a thread waiting in ReadOne wakes,
// sees the end of the stream and throws. The context is freed later by the destructor, which must
// not run while that thread still uses the link.
void RedisLink::Shutdown() {
  if (c_) shutdown(c_->fd, SHUT_RDWR);
}

// The reply is not read here. It stays in the stream, so a link used this way must collect its
// answers with TakePushed; a later Call would take the subscription's answer for its own.
void RedisLink::Send(const std::vector<std::string>& command) {
  // Words go out with explicit lengths, so spaces, quotes and zero bytes in a value need no
  // escaping. The pointers borrow from command, and hiredis copies the bytes into its output
  // buffer when the command is appended.
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& w : command) {
    argv.push_back(w.data());
    lengths.push_back(w.size());
  }
  redisAppendCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lengths.data());
  Write();
}

void RedisLink::Write() {
  int done = 0;
  // One call may send only part of the buffer; done turns 1 when nothing is left.
  while (!done) {
    // Cleared so that an EAGAIN left by an earlier call is not mistaken for this write's timeout.
    errno = 0;
    if (redisBufferWrite(c_, &done) != REDIS_OK) {
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        throw RedisFailure{"timed out after " + Seconds(timeouts_.command) + " s"};
      throw RedisFailure{c_->errstr[0] ? c_->errstr : "the connection broke"};
    }
  }
}

// Returns the next whole reply. The deadline is fixed at entry and not extended by arriving bytes,
// so a server that sends one byte at a time still runs into it.
RedisReply RedisLink::ReadOne(size_t limit, double seconds) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  size_t fed = 0;
  // A read may bring the start of the next pipelined reply too; that much slack is allowed.
  const size_t bound = limit + 16384;
  while (true) {
    void* raw = nullptr;
    // The parser is asked before the socket: an earlier read may already have brought this reply,
    // and waiting for new bytes would then time out with the answer in hand.
    if (redisGetReplyFromReader(c_, &raw) != REDIS_OK)
      throw RedisFailure{"the server's answer is not the Redis protocol"};
    if (raw) return RedisReply(static_cast<redisReply*>(raw));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw RedisFailure{"timed out after " + Seconds(seconds) + " s"};
    pollfd fd{c_->fd, POLLIN, 0};
    // Capped at 60000 ms to fit poll's int argument. A longer deadline simply takes several rounds
    // of the loop.
    const int ready = poll(&fd, 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;  // the deadline check above says it
    char buffer[16384];
    // MSG_DONTWAIT keeps a false wakeup from blocking past the deadline on a socket that is
    // otherwise blocking; EAGAIN leads back to the deadline check.
    const ssize_t n = recv(c_->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) throw RedisFailure{"the server closed the connection"};
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw RedisFailure{std::strerror(errno)};
    }
    fed += static_cast<size_t>(n);
    // Counts the bytes received during this call and is checked before they reach the parser, so
    // an oversized reply is not buffered further. With a limit of 1024 the read fails once more
    // than 17408 bytes have come.
    if (fed > bound)
      throw RedisFailure{"the answer is larger than the " + std::to_string(limit) + " bytes it may have",
                         true};
    redisReaderFeed(c_->reader, buffer, static_cast<size_t>(n));
  }
}

// Queues the commands in hiredis's buffer and sends them in one go, which saves a round trip per
// command.
std::vector<RedisReply> RedisLink::Pipeline(const std::vector<std::vector<std::string>>& commands,
                                            size_t limit) {
  for (const auto& command : commands) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& w : command) {
      argv.push_back(w.data());
      lengths.push_back(w.size());
    }
    redisAppendCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  Write();
  std::vector<RedisReply> replies;
  replies.reserve(commands.size());
  // One reply is read per command, error replies included, or the next call would receive a
  // leftover answer. The deadline starts anew for each reply, so a pipeline of three may take up
  // to three times the command timeout.
  for (size_t i = 0; i < commands.size(); ++i) replies.push_back(ReadOne(limit, timeouts_.command));
  return replies;
}

RedisReply RedisLink::Call(const std::vector<std::string>& command, size_t limit) {
  std::vector<RedisReply> replies = Pipeline({command}, limit);
  return std::move(replies.front());
}

std::vector<RedisReply> RedisLink::TakePushed(size_t limit) {
  std::vector<RedisReply> out;
  while (true) {
    void* raw = nullptr;
    if (redisGetReplyFromReader(c_, &raw) != REDIS_OK)
      throw RedisFailure{"the server's answer is not the Redis protocol"};
    if (raw) {
      out.emplace_back(static_cast<redisReply*>(raw));
      continue;
    }
    char buffer[16384];
    const ssize_t n = recv(c_->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) throw RedisFailure{"the server closed the connection"};
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      throw RedisFailure{std::strerror(errno)};
    }
    // Counts across calls, because one message may arrive over several of them. It returns to 0
    // when a call yields at least one whole message, so a message that keeps growing without
    // ending hits the bound.
    pushedPending_ += static_cast<size_t>(n);
    if (pushedPending_ > limit + 16384)
      throw RedisFailure{"a message is larger than the " + std::to_string(limit) + " bytes it may have",
                         true};
    redisReaderFeed(c_->reader, buffer, static_cast<size_t>(n));
  }
  if (!out.empty()) pushedPending_ = 0;
  return out;
}

bool CheckScoreRecord(const std::string& login, const Json& record, std::string& why) {
  if (!record.is_object()) {
    why = "a record is an object";
    return false;
  }
  // Three members in total plus the three names present means there is no room for an extra one.
  if (record.size() != 3 || !record.contains("userName") || !record.contains("steps") ||
      !record.contains("passedLVLs")) {
    why = "a record has exactly the members userName, steps and passedLVLs";
    return false;
  }
  const Json& name = record["userName"];
  if (!name.is_string() || name.get<std::string>() != login) {
    why = "userName must be the login itself";
    return false;
  }
  const std::pair<const char*, int64_t> numbers[] = {{"steps", kMaxRecordSteps},
                                                     {"passedLVLs", kMaxRecordLevel}};
  for (const auto& [member, max] : numbers) {
    const Json& value = record[member];
    bool ok = false;
    // The unsigned case comes first and is compared as unsigned, so a number above the int64_t
    // range is refused instead of wrapping to a negative. A fraction, or a float such as 5.0,
    // matches neither branch and is refused too.
    if (value.is_number_unsigned()) {
      ok = value.get<uint64_t>() <= static_cast<uint64_t>(max);
    } else if (value.is_number_integer()) {
      const int64_t n = value.get<int64_t>();
      ok = n >= 0 && n <= max;
    }
    if (!ok) {
      why = std::string(member) + " must be a whole number from 0 to " + std::to_string(max);
      return false;
    }
  }
  return true;
}

namespace redis_tree {

// Packs both sort keys into one number: the level, inverted so that a higher one sorts first,
// above 32 bits of steps. Level 3 with 50 steps gives 999997 * 4294967296 + 50 = 4294954411098162.
// The steps limit of 2147483647 is below 2^32, so steps cannot spill into the level part. Both
// inputs must be within the bounds CheckScoreRecord enforces.
double RankScore(int64_t bestLevel, int64_t steps) {
  return static_cast<double>(kMaxRecordLevel - bestLevel) * 4294967296.0 + static_cast<double>(steps);
}

// Dividing by 2^32 and rounding down drops the steps: 4294954411098162 gives 999997, and 1000000 -
// 999997 is level 3 again.
int64_t BestLevelOf(double rankScore) {
  return kMaxRecordLevel - static_cast<int64_t>(std::floor(rankScore / 4294967296.0));
}

namespace {

// ZSCORE's answer as a best level; -1 when the login is not in the index.
int64_t IndexedBest(const redisReply* reply) {
  // The -1 lies below each valid level, so the std::max in IndexCommands then picks the record's
  // own level.
  if (!reply || reply->type != REDIS_REPLY_STRING) return -1;
  return BestLevelOf(std::strtod(reply->str, nullptr));
}

std::string ScoreText(double score) {
  char text[40];
  // 17 significant digits bring a double back unchanged; fewer could round away the steps in the
  // low digits.
  std::snprintf(text, sizeof text, "%.17g", score);
  return text;
}

// The index commands for one login whose record becomes `record` (null: gone).
void IndexCommands(const std::string& login, const Json& record, int64_t oldBest,
                   std::vector<std::vector<std::string>>& out) {
  std::string why;
  if (CheckScoreRecord(login, record, why)) {
    const int64_t level = record["passedLVLs"].get<int64_t>();
    // The index remembers the highest level while the steps come from the new record. A login
    // indexed at level 9 that now writes level 4 with 20 steps is ranked as level 9 with 20 steps.
    const int64_t best = std::max(oldBest, level);
    out.push_back({"ZADD", kRankKey, ScoreText(RankScore(best, record["steps"].get<int64_t>())), login});
  } else {
    // Reached for a removed record and for one that fails the check, so the index holds no entry
    // for a record the leaderboard could not show. ZREM on an absent login does nothing.
    out.push_back({"ZREM", kRankKey, login});
  }
}

// EXEC answers with an array of results when the transaction ran and with nil when a watched key
// changed. EXEC must be the last command of the pipeline.
bool Committed(const std::vector<RedisReply>& replies) {
  const redisReply* exec = replies.back().get();
  return exec && exec->type == REDIS_REPLY_ARRAY;
}

}  // namespace

DataSnapshot Fetch(RedisLink& link, const DatabasePath& path, bool& ok) {
  ok = false;
  if (path.empty() || !RealtimeDatabase::IsValidPath(path)) return {};
  const std::string& key = path.front();
  const size_t limit = ReplyLimitFor(path);
  // The size first, where Redis knows it at no cost: a value too large is refused unread.
  std::vector<std::vector<std::string>> probe = {{"TYPE", key}, {"STRLEN", key}};
  // HSTRLEN measures the one field that would be fetched. A whole hash has no such cheap size, so
  // HGETALL relies on the bound in ReadOne alone.
  if (path.size() >= 2) probe.push_back({"HSTRLEN", key, path[1]});
  std::vector<RedisReply> sizes = link.Pipeline(probe);
  const std::string kind = KindOf(sizes[0].get());
  long long size = 0;
  if (kind == "string") size = ReplyInteger(sizes[1].get());
  if (kind == "hash" && path.size() >= 2) size = ReplyInteger(sizes[2].get());
  if (size > static_cast<long long>(limit)) {
    // Both flags are set: the value is too large, but the probe's replies have all been read, so
    // the caller can go on using this link.
    RedisFailure failure{"the value has " + std::to_string(size) + " bytes; at most " +
                             std::to_string(limit) + " may be read there",
                         true, true};
    throw failure;
  }
  Json value;
  // Counts the path parts the Redis lookup itself resolves; the rest are looked up inside the
  // JSON. For {"a", "b", "c"} on a hash, HGET resolves "a" and "b", used becomes 2, and the loop
  // below finds "c".
  size_t used = 1;
  if (kind == "string") {
    RedisReply reply = link.Call({"GET", key}, limit);
    if (reply->type == REDIS_REPLY_STRING) value = StoredValue(reply.get());
  } else if (kind == "hash") {
    if (path.size() >= 2) {
      RedisReply reply = link.Call({"HGET", key, path[1]}, limit);
      if (reply->type == REDIS_REPLY_STRING) value = StoredValue(reply.get());
      used = 2;
    } else {
      RedisReply reply = link.Call({"HGETALL", key}, limit);
      std::map<std::string, Json> fields;  // the database's order: keys ascending
      for (size_t i = 0; reply->type == REDIS_REPLY_ARRAY && i + 1 < reply->elements; i += 2) {
        const redisReply* field = reply->element[i];
        const redisReply* content = reply->element[i + 1];
        if (field->type != REDIS_REPLY_STRING || content->type != REDIS_REPLY_STRING) continue;
        const std::string name(field->str, field->len);
        // Fields whose name could not be a tree key are left out of the object.
        if (RealtimeDatabase::IsValidKey(name)) fields[name] = StoredValue(content);
      }
      value = Json::object();
      for (auto& [name, content] : fields) value[name] = std::move(content);
    }
  }
  // Set before the walk, so a missing key or child is a successful read of an empty snapshot, not
  // a failure.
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

RecordWrite StoreRecord(RedisLink& link, const std::string& login, const Json& record,
                        const std::string* claimHash) {
  RecordWrite result;
  const std::string text = ToCompactJson(record);
  // Each round reads the state afresh. After 16 lost races the result has neither flag set, which
  // tells the caller that nothing was written.
  for (int attempt = 0; attempt < 16; ++attempt) {
    // WATCH has to come before the reads below, or a change made between them and EXEC would go
    // unnoticed. Watching the login's own counter instead of "scores" lets writes for different
    // logins proceed without disturbing each other.
    link.Call({"WATCH", VersionKey(login)});
    std::vector<RedisReply> state =
        link.Pipeline({{"TYPE", "scores"}, {"ZSCORE", kRankKey, login}, {"EXISTS", ClaimKey(login)}});
    const std::string kind = KindOf(state[0].get());
    if (claimHash && ReplyInteger(state[2].get()) != 0) {
      // A watch left behind would stay on the connection and could make a later, unrelated EXEC
      // fail.
      link.Call({"UNWATCH"});
      result.claimTaken = true;
      return result;
    }
    std::vector<std::vector<std::string>> commands = {{"MULTI"}};
    // HSET on a key of another type is an error, so a text or number stored there has to go first.
    if (kind != "hash" && kind != "none")
      commands.push_back({"DEL", "scores"});  // a plain value becomes a parent
    // Touches the very key that other writers of this login watch, so their EXEC answers nil and
    // they read again.
    commands.push_back({"INCR", VersionKey(login)});
    commands.push_back({"HSET", "scores", login, text});
    IndexCommands(login, record, IndexedBest(state[1].get()), commands);
    if (claimHash) commands.push_back({"SET", ClaimKey(login), *claimHash, "NX"});
    commands.push_back({"EXEC"});
    std::vector<RedisReply> replies = link.Pipeline(commands);
    if (!Committed(replies)) continue;  // the login's record changed in between: again
    if (claimHash) {
      // The claim key is also set outside this code's WATCH only by this code, which raises the
      // counter first; SET NX answering nil would mean a claim slipped in anyway.
      const redisReply* exec = replies.back().get();
      // The SET was queued last, so its answer is the last element of EXEC's array.
      const redisReply* set = exec->elements ? exec->element[exec->elements - 1] : nullptr;
      if (!set || set->type == REDIS_REPLY_NIL) result.claimTaken = true;
    }
    result.written = true;
    return result;
  }
  return result;
}

std::string ClaimOf(RedisLink& link, const std::string& login) {
  RedisReply reply = link.Call({"GET", ClaimKey(login)});
  return reply->type == REDIS_REPLY_STRING ? std::string(reply->str, reply->len) : "";
}

bool Store(RedisLink& link, const DatabasePath& path, const Json& value, std::string& warning) {
  if (path.empty()) {
    warning = "the whole tree cannot be replaced; nothing written";
    return false;
  }
  const std::string& key = path.front();
  // A whole record goes through StoreRecord, which contends only with writes of the same login.
  // Removing a record, or changing something inside one, takes the loop at the end, which watches
  // the whole table.
  if (key == "scores" && path.size() == 2 && !value.is_null()) {
    if (StoreRecord(link, path[1], value).written) return true;
    warning = "\"" + RealtimeDatabase::PathText(path) + "\" kept changing on the server; not written";
    return false;
  }
  if (path.size() == 1) {
    // Deleting and rebuilding inside one transaction means that other clients see the old value or
    // the new one, not a half-filled hash.
    std::vector<std::vector<std::string>> commands = {{"MULTI"}, {"DEL", key}};
    // The index is rebuilt from the new records, each with an old best of -1, so earlier best
    // levels do not survive replacing the whole table.
    if (key == "scores") commands.push_back({"DEL", kRankKey});
    if (value.is_object()) {
      for (auto it = value.begin(); it != value.end(); ++it) {
        // A null child is the same as an absent one. An object with no other children leaves the
        // key deleted.
        if (it->is_null()) continue;
        commands.push_back({"HSET", key, it.key(), ToCompactJson(*it)});
        if (key == "scores") {
          // Makes a StoreRecord under way for this login in another client start over.
          commands.push_back({"INCR", VersionKey(it.key())});
          IndexCommands(it.key(), *it, -1, commands);
        }
      }
    } else if (!value.is_null()) {
      commands.push_back({"SET", key, ToCompactJson(value)});
    }
    commands.push_back({"EXEC"});
    link.Pipeline(commands);
    return true;
  }
  // Deeper: the hash field of the second key, changed as a whole under WATCH so a concurrent change
  // of the same field is not lost.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::vector<std::vector<std::string>> watch = {{"WATCH", key}};
    // Added to the same WATCH command, which is the only one in the list and is sent below as
    // watch.back().
    if (key == "scores") watch.back().push_back(VersionKey(path[1]));
    link.Call(watch.back());
    std::vector<RedisReply> state = link.Pipeline({{"TYPE", key}, {"ZSCORE", kRankKey, path[1]}});
    const std::string kind = KindOf(state[0].get());
    Json field;
    // Only a path below the field needs the old content, because its siblings must survive. For
    // {"a", "b", "c"} set to 2, a stored {"d":1} becomes {"d":1,"c":2}.
    if (path.size() > 2 && kind == "hash") {
      RedisReply reply = link.Call({"HGET", key, path[1]}, ReplyLimitFor(path));
      if (reply->type == REDIS_REPLY_STRING) field = StoredValue(reply.get());
    }
    if (path.size() > 2) {
      Json* node = &field;
      for (size_t i = 2; i < path.size(); ++i) {
        // A missing level, or a plain value standing in the way, becomes an object so that the
        // path can continue through it.
        if (!node->is_object()) *node = Json::object();
        node = &(*node)[path[i]];
      }
      *node = value;
    } else {
      field = value;
    }
    std::vector<std::vector<std::string>> commands = {{"MULTI"}};
    if (kind != "hash" && kind != "none") commands.push_back({"DEL", key});
    // An empty object is stored as no field at all.
    if (field.is_null() || (field.is_object() && field.empty())) {
      commands.push_back({"HDEL", key, path[1]});
      // With field null, IndexCommands below fails the record check and takes the login out of the
      // index.
      field = nullptr;
    } else {
      commands.push_back({"HSET", key, path[1], ToCompactJson(field)});
    }
    if (key == "scores") {
      commands.push_back({"INCR", VersionKey(path[1])});
      IndexCommands(path[1], field, IndexedBest(state[1].get()), commands);
    }
    commands.push_back({"EXEC"});
    if (Committed(link.Pipeline(commands))) return true;
  }
  warning = "\"" + RealtimeDatabase::PathText(path) + "\" kept changing on the server; not written";
  return false;
}

Leaderboard ReadLeaderboard(RedisLink& link, int count, const std::string& ownLogin) {
  Leaderboard board;
  // With count 0 the ZRANGE is left out, since an end index of -1 would mean the whole set to
  // Redis.
  count = std::clamp(count, 0, 1000);
  const bool own = !ownLogin.empty() && RealtimeDatabase::IsValidKey(ownLogin);
  std::vector<std::vector<std::string>> commands = {{"ZCARD", kRankKey}};
  if (count > 0) commands.push_back({"ZRANGE", kRankKey, "0", std::to_string(count - 1), "WITHSCORES"});
  if (own) {
    commands.push_back({"ZRANK", kRankKey, ownLogin});
    commands.push_back({"ZSCORE", kRankKey, ownLogin});
    commands.push_back({"HGET", "scores", ownLogin});
  }
  std::vector<RedisReply> replies = link.Pipeline(commands, redis_limits::kSmall * 4);
  // Counts the index entries, including any whose record is refused by rowOf and so missing from
  // the rows.
  board.total = ReplyInteger(replies[0].get());
  // Joins an index entry with its record. The record is checked again because it is fetched apart
  // from the range and may have changed or vanished by then. bestLevel comes from the score and
  // passedLVLs from the record, so the two can differ.
  auto rowOf = [](const std::string& login, const redisReply* score, const redisReply* record,
                  int64_t rank) -> std::optional<LeaderboardRow> {
    if (!score || score->type != REDIS_REPLY_STRING || !record || record->type != REDIS_REPLY_STRING)
      return std::nullopt;
    Json value;
    std::string error;
    if (!RealtimeDatabase::ParseOutsideJson(std::string(record->str, record->len), value, error) ||
        !CheckScoreRecord(login, value, error))
      return std::nullopt;
    LeaderboardRow row;
    row.rank = rank;
    row.login = login;
    row.userName = value["userName"].get<std::string>();
    row.steps = value["steps"].get<int64_t>();
    row.passedLVLs = value["passedLVLs"].get<int64_t>();
    row.bestLevel = BestLevelOf(std::strtod(score->str, nullptr));
    return row;
  };
  if (count > 0) {
    const redisReply* range = replies[1].get();
    std::vector<std::string> logins;
    // These point into replies[1], so replies must outlive the loop that reads them.
    std::vector<const redisReply*> scores;
    // WITHSCORES gives a flat list of login, score, login, score, hence the step of two.
    for (size_t i = 0; range->type == REDIS_REPLY_ARRAY && i + 1 < range->elements; i += 2) {
      logins.emplace_back(range->element[i]->str, range->element[i]->len);
      scores.push_back(range->element[i + 1]);
    }
    if (!logins.empty()) {
      std::vector<std::string> hmget = {"HMGET", "scores"};
      hmget.insert(hmget.end(), logins.begin(), logins.end());
      // One answer carries up to 1000 records, so the bound is raised to 1 MiB.
      RedisReply records = link.Call(hmget, redis_limits::kSmall * 16);
      for (size_t i = 0; i < logins.size(); ++i) {
        const redisReply* record =
            records->type == REDIS_REPLY_ARRAY && i < records->elements ? records->element[i] : nullptr;
        // The rank is the place in the index, so a skipped row leaves a gap: if the second entry
        // is refused, the rows are ranked 1 and 3.
        if (auto row = rowOf(logins[i], scores[i], record, static_cast<int64_t>(i) + 1))
          board.top.push_back(*row);
      }
    }
  }
  if (own) {
    // The own-login replies follow ZCARD and, when it was sent, ZRANGE, so they start at 2 or at
    // 1.
    const size_t at = count > 0 ? 2 : 1;
    const redisReply* rank = replies[at].get();
    // ZRANK answers nil for a login outside the index, which leaves board.own unset. Its ranks
    // start at 0, hence the + 1.
    if (rank->type == REDIS_REPLY_INTEGER)
      board.own = rowOf(ownLogin, replies[at + 1].get(), replies[at + 2].get(), rank->integer + 1);
  }
  return board;
}

// Walks the hash in pages with HSCAN, so a large table does not need one huge reply. HSCAN may
// return a field twice; NX makes the second ZADD add nothing, so the login is still counted once.
long long Reindex(RedisLink& link) {
  long long added = 0;
  std::string cursor = "0";
  do {
    RedisReply page = link.Call({"HSCAN", "scores", cursor, "COUNT", "1000"}, redis_limits::kOther * 8);
    // Also ends the walk when "scores" is not a hash, because HSCAN then answers with an error.
    if (page->type != REDIS_REPLY_ARRAY || page->elements != 2) break;
    cursor = ReplyText(page->element[0]);
    const redisReply* fields = page->element[1];
    std::vector<std::vector<std::string>> commands;
    for (size_t i = 0; fields->type == REDIS_REPLY_ARRAY && i + 1 < fields->elements; i += 2) {
      const std::string login = ReplyText(fields->element[i]);
      Json record;
      std::string why;
      if (!RealtimeDatabase::ParseOutsideJson(ReplyText(fields->element[i + 1]), record, why) ||
          !CheckScoreRecord(login, record, why))
        continue;
      // NX: a login already in the index keeps its best level.
      commands.push_back(
          {"ZADD", kRankKey, "NX",
           ScoreText(RankScore(record["passedLVLs"].get<int64_t>(), record["steps"].get<int64_t>())), login});
    }
    // In a do-while loop, continue goes to the condition, so a page without usable records still
    // moves on to the next cursor.
    if (commands.empty()) continue;
    for (const RedisReply& reply : link.Pipeline(commands)) added += ReplyInteger(reply.get());
  } while (cursor != "0");
  return added;
}

}  // namespace redis_tree

}  // namespace engine

#endif
