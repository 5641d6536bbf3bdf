#pragma once
// The realtime database's tree on Redis: one mapping shared by the game's direct Redis backend and the
// online service (server/). A top-level key whose value is an object is a hash with one field per child
// (its JSON as the field's value), any other top-level value is a string key holding its JSON; a stored
// text that is not JSON is taken as a text ("SET adtype second" reads as "second").
//
// Beside the records of "scores" the mapping keeps, in the same transaction as every record write:
//   rank$scores           sorted set of logins; the score orders best level down, then steps up
//   ver$scores$<login>    a counter every write of that login's record raises (what a write WATCHes)
//   claim$scores$<login>  the online service's claim: the SHA-256 of the login's token, in hex
// '$' is refused in tree keys, so none of these can ever be a key of the tree.
//
// Every reply is read by this code, not by hiredis's blocking call: bounded by what the asked path can
// hold and by one deadline per command, so a huge or trickling reply is an error, not a freeze.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/services/DatabaseAddress.h"
#include "engine/services/RealtimeDatabase.h"

struct redisContext;
struct redisReply;

namespace engine {

// A connection gone, a reply over its bound or past its deadline.
struct RedisFailure {
  std::string reason;     // "timed out after 1 s", "the server closed the connection", ...
  bool tooLarge = false;  // the reply was bigger than the path can hold
  bool intact = false;    // found before reading it: the connection is still usable
};

struct RedisReplyDeleter {
  void operator()(redisReply* reply) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;

// Reply bounds by what a path can hold.
namespace redis_limits {
constexpr size_t kSmall = 64 * 1024;              // control replies, one record, a few keys
constexpr size_t kProviderKey = 1024;             // "adtype"
constexpr size_t kScoreTable = 64 * 1024 * 1024;  // the whole of "scores"
constexpr size_t kOther = 1024 * 1024;            // any other top-level value
}  // namespace redis_limits
size_t ReplyLimitFor(const DatabasePath& path);

class RedisLink {
 public:
  struct Timeouts {
    double connect = 1.0;  // seconds
    double command = 1.0;  // a whole reply must arrive within this
  };
  // Null with the reason (never naming the password) when the server cannot be reached or refuses.
  static std::unique_ptr<RedisLink> Open(const RedisAddress& address, Timeouts timeouts, std::string& reason);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  // Sends every command at once and reads their replies in order; each reply at most `limit` bytes.
  // An error reply ("-ERR ...") is a reply, not a failure. Throws RedisFailure; the link is unusable after.
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands,
                                   size_t limit = redis_limits::kSmall);
  RedisReply Call(const std::vector<std::string>& command, size_t limit = redis_limits::kSmall);
  // Reads what the server pushed (subscriptions) without waiting: the messages whole so far.
  std::vector<RedisReply> TakePushed(size_t limit = redis_limits::kSmall);
  // Sends without waiting for an answer (SUBSCRIBE).
  void Send(const std::vector<std::string>& command);
  int Fd() const;
  // Cuts a command waiting in another thread short.
  void Shutdown();

 private:
  RedisLink() = default;
  void Write();
  RedisReply ReadOne(size_t limit, double seconds);
  redisContext* c_ = nullptr;
  Timeouts timeouts_;
  size_t pushedPending_ = 0;
};

// Text of a string, status or error reply ("" for others).
std::string ReplyText(const redisReply* reply);
bool IsErrorReply(const redisReply* reply);
long long ReplyInteger(const redisReply* reply);

// The score record checks: an object of exactly "userName" (the login itself), "steps" and "passedLVLs",
// both integers from 0 to their bounds. False with the reason.
constexpr int64_t kMaxRecordSteps = 2147483647;
constexpr int64_t kMaxRecordLevel = 1000000;
bool CheckScoreRecord(const std::string& login, const Json& record, std::string& why);

namespace redis_tree {

// The value at path; ok false for what this mapping cannot read (the whole tree). A reply larger than
// the path can hold throws RedisFailure with tooLarge.
DataSnapshot Fetch(RedisLink& link, const DatabasePath& path, bool& ok);

// Replaces the content at path (null removes it), keeping the score index with the records. False with
// a warning when the value kept changing on the server.
bool Store(RedisLink& link, const DatabasePath& path, const Json& value, std::string& warning);

// One record of "scores" with its index, in one MULTI under a WATCH of the login's counter. When
// claimHash is given, the claim is set in the same transaction, and only if the login has none yet
// (false with claimTaken when another claim won). Throws RedisFailure.
struct RecordWrite {
  bool written = false;
  bool claimTaken = false;
};
RecordWrite StoreRecord(RedisLink& link, const std::string& login, const Json& record,
                        const std::string* claimHash = nullptr);

// The login's claim (the token's hash), "" without one.
std::string ClaimOf(RedisLink& link, const std::string& login);

// Top `count` rows by best level down, steps up, login up; the own row and the total.
Leaderboard ReadLeaderboard(RedisLink& link, int count, const std::string& ownLogin);

// Puts every checked record of "scores" that the index lacks into it (records written before the index
// existed); the number added. Throws RedisFailure.
long long Reindex(RedisLink& link);

// The index's order as one sorted-set score (exact in a double: below 2^53).
double RankScore(int64_t bestLevel, int64_t steps);
int64_t BestLevelOf(double rankScore);

}  // namespace redis_tree

}  // namespace engine
