#include "engine/services/LocalRealtimeDatabase.h"

#include <sqlite3.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/SafeFile.h"
#include "engine/Time.h"

namespace engine {

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS nodes(key TEXT PRIMARY KEY, json TEXT NOT NULL)";

bool IsPrefix(const DatabasePath& a, const DatabasePath& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

const Json* Find(const Json& tree, const DatabasePath& path) {
  const Json* node = &tree;
  for (const std::string& key : path) {
    if (!node->is_object()) return nullptr;
    auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  return node;
}

// The database keeps no empty objects and no nulls: removing the last child removes the parent.
void Prune(Json& node) {
  if (!node.is_object()) return;
  for (auto it = node.begin(); it != node.end();) {
    Prune(*it);
    if (it->is_null() || (it->is_object() && it->empty())) {
      it = node.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

LocalRealtimeDatabase::LocalRealtimeDatabase(const std::string& path) : path_(path) {
  if (path.empty() || path == ":memory:") return;
  std::string linkTarget;
  std::string problem = DatabaseFileProblem(path, &linkTarget);
  if (problem.empty()) problem = SideFileProblem(path);
  if (!problem.empty()) {
    Debug::LogError("Realtime database: cannot use " + path + " (" + problem +
                    "); the tree is kept in memory for this session");
    return;
  }
  if (!linkTarget.empty())
    Debug::Log("Realtime database: " + path + " is a symbolic link to " + linkTarget +
               "; the file there is used");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Debug::LogError("Realtime database: cannot use " + path + " (" +
                    (db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc))) +
                    "); the tree is kept in memory for this session");
    sqlite3_close_v2(db);
    return;
  }
  db_ = db;
  Load();
}

LocalRealtimeDatabase::~LocalRealtimeDatabase() {
  sqlite3_close_v2(db_);
}

void LocalRealtimeDatabase::Load() {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, json FROM nodes ORDER BY key", -1, &statement, nullptr) !=
      SQLITE_OK) {
    Debug::LogError("Realtime database: cannot read " + path_ + ": " + sqlite3_errmsg(db_));
    return;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    const std::string name = key ? key : "";
    Json value;
    std::string error;
    if (!RealtimeDatabase::IsValidKey(name) ||
        !RealtimeDatabase::ParseOutsideJson(text ? text : "", value, error)) {
      // Left in the file as it is: a later write of this key replaces it.
      Debug::LogError("Realtime database: " + path_ + ": the entry \"" + name + "\" is skipped (" +
                      (error.empty() ? std::string("not a usable key") : error) + ")");
      continue;
    }
    tree_[name] = std::move(value);
  }
  sqlite3_finalize(statement);
  Prune(tree_);
}

void LocalRealtimeDatabase::Store(const std::string& topKey) {
  if (!db_ || !persist_) return;
  const Json* node = Find(tree_, {topKey});
  sqlite3_stmt* statement = nullptr;
  const char* sql =
      node ? "INSERT OR REPLACE INTO nodes(key, json) VALUES(?1, ?2)" : "DELETE FROM nodes WHERE key = ?1";
  int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, topKey.c_str(), static_cast<int>(topKey.size()), SQLITE_TRANSIENT);
    if (node) {
      const std::string text = ToCompactJson(*node);
      sqlite3_bind_text(statement, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    rc = sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) {
    Debug::LogError("Realtime database: cannot write \"" + topKey + "\" to " + path_ + ": " +
                    sqlite3_errmsg(db_));
  }
}

std::shared_ptr<DatabaseRead> LocalRealtimeDatabase::Read(const DatabasePath& path) {
  auto read = std::make_shared<DatabaseRead>();
  reads_.push_back({read, path, Time::frameCount()});
  return read;
}

Json LocalRealtimeDatabase::Get(const DatabasePath& path) const {
  const Json* node = Find(tree_, path);
  return node ? *node : Json();
}

bool LocalRealtimeDatabase::Set(const DatabasePath& path, const std::string& json, std::string& error) {
  if (!RealtimeDatabase::IsValidPath(path)) {
    error = "\"" + RealtimeDatabase::PathText(path) + "\" is not a usable path";
    return false;
  }
  Json value;
  if (!RealtimeDatabase::ParseOutsideJson(json, value, error)) return false;
  if (path.empty()) {
    if (!value.is_object() && !value.is_null()) {
      error = "the root holds only an object";
      return false;
    }
    std::vector<std::string> keys;
    for (auto it = tree_.begin(); it != tree_.end(); ++it) keys.push_back(it.key());
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!RealtimeDatabase::IsValidKey(it.key())) {
        error = "\"" + it.key() + "\" is not a usable key";
        return false;
      }
      keys.push_back(it.key());
    }
    tree_ = value.is_null() ? Json::object() : value;
    Prune(tree_);
    for (const std::string& key : keys) Store(key);
  } else {
    Json* node = &tree_;
    for (const std::string& key : path) {
      if (!node->is_object()) *node = Json::object();  // a value on the way becomes a parent
      node = &(*node)[key];
    }
    *node = std::move(value);
    Prune(tree_);
    Store(path.front());
  }
  MarkDirty(path);
  return true;
}

void LocalRealtimeDatabase::SetRawJson(const DatabasePath& path, const std::string& json) {
  std::string error;
  if (!Set(path, json, error)) Debug::LogError("Realtime database: nothing written: " + error);
}

void LocalRealtimeDatabase::MarkDirty(const DatabasePath& path) {
  for (Listener& listener : listeners_) {
    if (IsPrefix(path, listener.path) || IsPrefix(listener.path, path)) {
      if (!listener.dirty) listener.frame = Time::frameCount();
      listener.dirty = true;
    }
  }
}

ListenerId LocalRealtimeDatabase::AddValueListener(const DatabasePath& path, ValueListener listener) {
  static ListenerId serial = 0;
  Listener entry;
  entry.id = ++serial;
  entry.path = path;
  entry.callback = std::move(listener);
  entry.frame = Time::frameCount();
  listeners_.push_back(std::move(entry));
  return listeners_.back().id;
}

void LocalRealtimeDatabase::RemoveValueListener(ListenerId id) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
      listeners_.end());
}

void LocalRealtimeDatabase::Poll() {
  const int now = Time::frameCount();
  // Reads and listeners added by the callbacks below wait for a later frame.
  std::vector<PendingRead> due;
  for (auto it = reads_.begin(); it != reads_.end();) {
    if (it->frame < now) {
      due.push_back(std::move(*it));
      it = reads_.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingRead& pending : due) {
    if (!RealtimeDatabase::IsValidPath(pending.path)) {
      pending.read->Fail();
      continue;
    }
    const Json* node = Find(tree_, pending.path);
    pending.read->Complete(node ? DataSnapshot(*node) : DataSnapshot());
  }

  std::vector<ListenerId> ids;
  for (const Listener& listener : listeners_) {
    if (listener.dirty && listener.frame < now) ids.push_back(listener.id);
  }
  for (ListenerId id : ids) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;  // removed by an earlier listener
    it->dirty = false;
    const Json* node = Find(tree_, it->path);
    DataSnapshot snapshot = node ? DataSnapshot(*node) : DataSnapshot();
    if (it->told && snapshot == it->last) continue;
    it->told = true;
    it->last = snapshot;
    ValueListener callback = it->callback;  // the listener may remove itself
    callback(snapshot);
  }
}

}  // namespace engine
