#pragma once
// The embedded realtime database: the whole tree in memory, each top-level key a row of an SQLite file
// (committed at every write), so scores and the provider key survive a restart without any server.
#include <memory>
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
  // Off: later writes stay in memory.
  void SetPersistenceEnabled(bool enabled) override { persist_ = enabled; }
  void Poll() override;

  // The value at path right now (null when absent), for tools and the simulator.
  Json Get(const DatabasePath& path) const;
  // As SetRawJson, with the reason when nothing was written.
  bool Set(const DatabasePath& path, const std::string& json, std::string& error);
  bool IsOnDisk() const { return db_ != nullptr; }

 private:
  struct PendingRead {
    std::shared_ptr<DatabaseRead> read;
    DatabasePath path;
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

  void Load();
  void Store(const std::string& topKey);
  void MarkDirty(const DatabasePath& path);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool persist_ = true;
  Json tree_ = Json::object();
  std::vector<PendingRead> reads_;
  std::vector<Listener> listeners_;
};

}  // namespace engine
