#pragma once
// The embedded realtime database, kept in an SQLite file so scores and the provider key survive a
// restart without any server. Every top-level key but "scores" is a row of its own, held in memory too.
// "scores" is a table with one row per login that is never read whole at start: each row holds the
// record as written and, beside it in the same row (so in the same transaction), the highest
// "passedLVLs" that login has ever written and the record's checked values, under an index that answers
// the leaderboard without reading the records.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/RealtimeDatabase.h"

struct sqlite3;

namespace engine {

class LocalRealtimeDatabase : public IRealtimeDatabase {
 public:
  // path "" or ":memory:": nothing is kept on disk. A file that cannot be used (or is not such a
  // database) is logged, left as it is, and the tree lives in memory for this session.
  explicit LocalRealtimeDatabase(const std::string& path = "");
  ~LocalRealtimeDatabase() override;

  std::shared_ptr<DatabaseRead> Read(const DatabasePath& path) override;
  void SetRawJson(const DatabasePath& path, const std::string& json) override;
  ListenerId AddValueListener(const DatabasePath& path, ValueListener listener) override;
  void RemoveValueListener(ListenerId id) override;
  // Off: later writes stay in memory (the score table moves to an in-memory copy for the session).
  void SetPersistenceEnabled(bool enabled) override;
  std::shared_ptr<LeaderboardRead> ReadLeaderboard(int count, const std::string& ownLogin) override;
  bool ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
               std::string& error) override;
  void Poll() override;

  // The value at path right now (null when absent), for tools and the simulator.
  Json Get(const DatabasePath& path) const;
  // As SetRawJson, with the reason when nothing was written.
  bool Set(const DatabasePath& path, const std::string& json, std::string& error);
  bool IsOnDisk() const { return onDisk_; }
  // The leaderboard as ReadLeaderboard answers it, right now.
  Leaderboard QueryLeaderboard(int count, const std::string& ownLogin) const;

  static constexpr const char* SCORES_KEY = "scores";

 private:
  struct PendingRead {
    std::shared_ptr<DatabaseRead> read;
    DatabasePath path;
    int frame;
  };
  struct PendingBoard {
    std::shared_ptr<LeaderboardRead> read;
    int count;
    std::string ownLogin;
    int frame;
  };
  struct Listener {
    ListenerId id = 0;
    DatabasePath path;
    ValueListener callback;
    bool dirty = true;
    int frame = 0;
    bool told = false;
    DataSnapshot last;
  };

  bool OpenFile(const std::string& path);
  void OpenMemory();
  bool Prepare();
  void Load();
  void MoveOldScoreRow();
  void Store(const std::string& topKey);
  void MarkDirty(const DatabasePath& path);

  // The score table.
  Json ScoresValue() const;  // the whole table as one object (null when empty)
  std::optional<std::string> RecordText(const std::string& login) const;
  // null or empty removes it; `broken` gets the reason when the record is kept off the leaderboard
  bool PutRecord(const std::string& login, Json record, std::string* broken);
  static void WarnBroken(size_t count, const std::string& first);
  bool RecountLevels();
  bool CountLevel(int64_t best, int64_t change);
  bool ReplaceScores(const Json& value);
  bool WriteUnderScores(const DatabasePath& path, Json value);
  bool Exec(const char* sql) const;

  std::string path_;
  sqlite3* db_ = nullptr;
  bool onDisk_ = false;
  bool persist_ = true;
  bool attached_ = false;               // the in-memory copy's database
  std::string scores_ = "main.scores";  // the table in use: on disk, or its in-memory copy
  std::string levels_ = "main.score_levels";
  bool recounting_ = false;     // a whole table is being written: its level counts are made at the end
  Json tree_ = Json::object();  // every top-level key but the score table
  std::vector<PendingRead> reads_;
  std::vector<PendingBoard> boards_;
  std::vector<Listener> listeners_;
};

}  // namespace engine
