#pragma once
// The cloud realtime database: a JSON tree addressed by keys. Everything here runs on the main thread;
// nothing completes inside the call that starts it. Reads and value notifications are delivered by
// Poll, which the game calls once a frame, and never in the frame the operation started.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"

namespace engine {

using DatabasePath = std::vector<std::string>;

// A value read from the tree, or "none".
class DataSnapshot {
 public:
  DataSnapshot() = default;  // no value
  explicit DataSnapshot(Json value);

  bool Exists() const { return exists_; }
  const Json& Value() const { return value_; }  // null when there is none
  // Texts as they are; numbers and booleans as written in JSON ("3", "2.5", "true"); objects and
  // arrays as compact JSON; "" when there is no value.
  std::string ValueText() const;
  // The children of an object in the database's order (keys ascending), each as raw JSON.
  std::vector<std::pair<std::string, std::string>> Children() const;
  std::string GetRawJsonValue() const;
  bool operator==(const DataSnapshot&) const = default;

 private:
  bool exists_ = false;
  Json value_;
};

// A one-time read. Completed or faulted on a later frame, by Poll.
class DatabaseRead {
 public:
  bool IsCompleted() const { return completed_; }
  bool IsFaulted() const { return faulted_; }
  const DataSnapshot& Result() const { return result_; }

  // For the backends.
  void Complete(DataSnapshot result);
  void Fail();

 private:
  bool completed_ = false;
  bool faulted_ = false;
  DataSnapshot result_;
};

// One line of the score table. `passedLVLs` and `steps` are the login's record as it stands;
// `bestLevel` is the highest `passedLVLs` that login has ever written (kept beside the records),
// which is what the table ranks by: best level first, then fewest steps, then login.
struct LeaderboardRow {
  int64_t rank = 0;  // 1 for the first row
  std::string login;
  std::string userName;
  int64_t steps = 0;
  int64_t passedLVLs = 0;
  int64_t bestLevel = 0;
  bool operator==(const LeaderboardRow&) const = default;
};

struct Leaderboard {
  std::vector<LeaderboardRow> top;    // the best rows, at most the count asked for
  std::optional<LeaderboardRow> own;  // the asking login's row, wherever it ranks; none without a record
  int64_t total = 0;                  // how many logins the table holds
  bool operator==(const Leaderboard&) const = default;
};

// A leaderboard query, completed or faulted on a later frame by Poll, like DatabaseRead.
class LeaderboardRead {
 public:
  bool IsCompleted() const { return completed_; }
  bool IsFaulted() const { return faulted_; }
  const Leaderboard& Result() const { return result_; }

  // For the backends.
  void Complete(Leaderboard result);
  void Fail();

 private:
  bool completed_ = false;
  bool faulted_ = false;
  Leaderboard result_;
};

using ValueListener = std::function<void(const DataSnapshot&)>;
using ListenerId = uint64_t;  // 0 is "none"

class IRealtimeDatabase {
 public:
  virtual ~IRealtimeDatabase() = default;
  // Starts a one-time read of path.
  virtual std::shared_ptr<DatabaseRead> Read(const DatabasePath& path) = 0;
  // Replaces the content at path with the JSON text (null removes it). The result is not reported.
  virtual void SetRawJson(const DatabasePath& path, const std::string& json) = 0;
  // The listener is told the current value on a later frame, then every change.
  virtual ListenerId AddValueListener(const DatabasePath& path, ValueListener listener) = 0;
  virtual void RemoveValueListener(ListenerId id) = 0;
  virtual void SetPersistenceEnabled(bool enabled) = 0;
  // The top `count` rows of the score table under "scores" and the row of `ownLogin` (may be empty),
  // answered from an index kept with the records, never by reading every record. A backend without
  // such an index answers with a faulted read.
  virtual std::shared_ptr<LeaderboardRead> ReadLeaderboard(int count, const std::string& ownLogin);
  // For tools and the simulator, outside any frame: the value at path read before the call returns
  // (waiting at most timeoutSeconds), with the backend's own rules; nothing else completes meanwhile.
  // False with the reason when it cannot be read. A backend without such a read says so.
  virtual bool ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
                       std::string& error);
  // Main thread, once a frame: completes reads and tells listeners.
  virtual void Poll() = 0;
};

// A place in the tree of the current database service.
class DatabaseReference {
 public:
  DatabaseReference() = default;
  explicit DatabaseReference(DatabasePath path) : path_(std::move(path)) {}

  DatabaseReference Child(const std::string& key) const;
  const DatabasePath& Path() const { return path_; }
  // A read of a place whose key cannot exist fails (on a later frame, like any read).
  std::shared_ptr<DatabaseRead> GetValueAsync() const;
  // Writes nothing, with an error in the log, where a key is not usable.
  void SetRawJsonValueAsync(const std::string& json) const;
  ListenerId AddValueChanged(ValueListener listener) const;
  void RemoveValueChanged(ListenerId id) const;
  bool IsValid() const;

 private:
  DatabasePath path_;
};

class RealtimeDatabase {
 public:
  // The service in use; the default one is opened on first use.
  static IRealtimeDatabase& Service();
  static DatabaseReference RootReference() { return DatabaseReference(); }
  // Replaces the service (null: the default is opened again at the next use, e.g. in a new data folder).
  static void Use(std::unique_ptr<IRealtimeDatabase> service);
  // The default: the Redis server of the settings' database server and password when one is set,
  // otherwise the embedded tree in "realtime.sqlite" of the data folder.
  static std::unique_ptr<IRealtimeDatabase> OpenDefault();

  static constexpr size_t kMaxKeyBytes = 768;
  // Not empty, at most 768 bytes, no control characters and none of / . # $ [ ].
  static bool IsValidKey(const std::string& key);
  static bool IsValidPath(const DatabasePath& path);
  static std::string PathText(const DatabasePath& path);  // "scores/sam"; "/" for the root

  // Outside JSON (the network, a local file) nests at most this deep; records nest one level.
  static constexpr int kMaxJsonDepth = 32;
  // ParseJson with that bound; never throws.
  static bool ParseOutsideJson(const std::string& text, Json& out, std::string& error);

  // A score record as the table takes it: an object whose "userName" is a text that is not empty and
  // whose "steps" and "passedLVLs" are integers from 0 to 2^31 - 1. Otherwise false with the reason,
  // and the record is skipped wherever records are read.
  struct ScoreRecord {
    std::string userName;
    int64_t steps = 0;
    int64_t passedLVLs = 0;
  };
  static constexpr int64_t kMaxScoreNumber = 2147483647;
  static bool CheckScoreRecord(const Json& record, ScoreRecord& out, std::string& error);
  // A name as a table shows it: at most 64 characters (UTF-8 code points), a longer one cut to 63 and
  // "…".
  static constexpr size_t kShownNameCharacters = 64;
  static std::string ShownName(const std::string& name);

  // Appends a member to an object without looking for an earlier one of that key: for building large
  // objects from keys known to be distinct (rows of a table), where the ordered object's own insert
  // would look through every member each time.
  static void AppendMember(Json& object, std::string key, Json value);
};

}  // namespace engine
