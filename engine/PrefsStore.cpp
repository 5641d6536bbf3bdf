/*
 * Keeps ints, floats and strings in one SQLite table whose slots are (key, type) pairs, so one key
 * can hold a value of each type side by side. The constructor takes over an open handle, and
 * Prepare, which needs the table to exist, compiles the statements that later calls reuse. Writes
 * first ask BatchUsable, which refuses them once the enclosing batch is lost, then go through Run,
 * which steps and logs. Batches nest by a depth counter, and only the outermost pair begins and
 * commits. Save checkpoints committed writes and is put off while a batch is open.
 */
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <utility>

#include "engine/Log.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/PrefsDump.h"
#include "engine/PrefsSql.h"

namespace engine {

using namespace prefs_sql;

// Owns db from here on, even a null one or one whose open failed; the destructor closes it.
PreferencesStore::PreferencesStore(sqlite3* db, std::string path, bool inMemory)
    : db_(db), path_(std::move(path)), inMemory_(inMemory) {
  static unsigned long long lastId = 0;
  // Ids start at 1 and are not reused, so a batch can tell its store from a later one even at the
  // same address.
  id_ = ++lastId;
  if (db_ != nullptr) {
    // The hook keeps a raw pointer to this object, so the store must stay at one address while the
    // connection is open.
    sqlite3_commit_hook(
        db_,
        [](void* self) {
          ++static_cast<PreferencesStore*>(self)->commits_;
          return 0;  // let the commit go ahead
        },
        this);
  }
}

PreferencesStore::~PreferencesStore() {
  if (batchDepth_ > 0) {
    // Closing is an orderly end: what the open batch wrote so far is kept.
    Debug::LogWarning("Preferences: " + path_ + " closed inside a batch; its writes so far are committed");
    // Collapses nested batches: at depth 3 a single EndBatch would only count down to 2 and commit
    // nothing.
    batchDepth_ = 1;
    EndBatch();
  }
  // Statements go before the connection: with one still alive, sqlite3_close_v2 would put off the
  // real close and its checkpoint.
  for (sqlite3_stmt* statement : {get_, set_, has_, deleteKey_, deleteAll_, dump_})
    sqlite3_finalize(statement);
  sqlite3_close_v2(db_);  // the last connection checkpoints the WAL into the file
}

// Stops at the first statement that fails; its slot and those after it stay null, which the
// methods using them check for.
bool PreferencesStore::Prepare(std::string* error) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_, "SELECT value FROM prefs WHERE key = ?1 AND type = ?2"},
      {&set_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
      {&has_, "SELECT 1 FROM prefs WHERE key = ?1 LIMIT 1"},
      {&deleteKey_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
      {&dump_, "SELECT key, type, value FROM prefs ORDER BY key, type"},
  };
  for (const auto& [slot, sql] : statements) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      *error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

std::unique_ptr<PreferencesStore> PreferencesStore::InMemory() {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(kMemoryPath, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  std::string error;
  // The message is taken while the handle is open; after a failed step Prepare is skipped, so it
  // is not overwritten.
  if (rc != SQLITE_OK) error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(db, kMemoryPath, true));
  // Without statements every call answers with its default: the game goes on, just without memory.
  if (rc != SQLITE_OK || !store->Prepare(&error)) {
    Debug::LogError("Preferences: cannot create an in-memory store: " + error);
  }
  return store;
}
// On true the statement is left standing on its row for the caller to read. The caller therefore
// holds a StepScope on get_, which also unbinds the key, since that is bound without a copy.
bool PreferencesStore::Find(const std::string& key, int type) const {
  if (get_ == nullptr) return false;
  BindText(get_, 1, key);
  sqlite3_bind_int(get_, 2, type);
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    Debug::LogError("Preferences: cannot read \"" + key + "\" from " + path_ + ": " + sqlite3_errmsg(db_));
  }
  return false;
}

int PreferencesStore::GetInt(const std::string& key, int defaultValue) const {
  StepScope scope(get_);
  // Only the int slot counts: after SetFloat("a", 2) alone, GetInt("a", 7) gives 7. With get_
  // null, Find is false and the column is not touched.
  if (!Find(key, kInt) || sqlite3_column_type(get_, 0) == SQLITE_NULL) return defaultValue;
  return sqlite3_column_int(get_, 0);
}

float PreferencesStore::GetFloat(const std::string& key, float defaultValue) const {
  StepScope scope(get_);
  if (!Find(key, kFloat)) return defaultValue;
  // SQLite keeps NaN as NULL; the slot is there, so NULL reads back as NaN.
  if (sqlite3_column_type(get_, 0) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(get_, 0));
}

std::string PreferencesStore::GetString(const std::string& key, const std::string& defaultValue) const {
  StepScope scope(get_);
  if (!Find(key, kString) || sqlite3_column_type(get_, 0) == SQLITE_NULL) return defaultValue;
  // The text is copied out before the scope resets the statement, which would invalidate SQLite's
  // buffer.
  return ColumnText(get_, 0);
}

void PreferencesStore::Run(sqlite3_stmt* statement, const std::string& what) {
  if (statement == nullptr) return;
  const int rc = sqlite3_step(statement);
  // The low byte is the primary code, so extended variants match too: 1032 & 0xff is 8,
  // SQLITE_READONLY.
  if ((rc & 0xff) == SQLITE_READONLY) {
    // The medium went read-only under the game: said once, not at every later write.
    if (problem_.empty()) {
      problem_ = "the save file has become read-only";
      Debug::LogError("Preferences: " + path_ + " has become read-only (" + sqlite3_errmsg(db_) +
                      "); progress from now on is not saved");
    }
    return;
  }
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    Debug::LogError("Preferences: cannot " + what + " in " + path_ + ": " + sqlite3_errmsg(db_));
  }
}

bool PreferencesStore::Exec(const char* sql, const std::string& what) {
  if (db_ == nullptr) return false;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Debug::LogError("Preferences: cannot " + what + " in " + path_ + ": " + sqlite3_errmsg(db_));
  return false;
}

void PreferencesStore::BeginBatch() {
  // An inner batch joins the outer one, so a loss noted earlier stays in force until the outermost
  // end.
  if (batchDepth_++ > 0) return;
  batchLost_ = false;
  saveWhenCommitted_ = false;
  // IMMEDIATE takes the write lock now, so a second copy of the game cannot make the commit fail.
  if (!Exec("BEGIN IMMEDIATE", "start a batch of writes")) batchLost_ = true;
}

// Returns true for an inner end or when no batch is open, which says nothing about the commit;
// only the outermost end reports it.
bool PreferencesStore::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
  bool committed = false;
  if (!batchLost_) {
    committed = Exec("COMMIT", "commit a batch of writes");
    // A failed COMMIT can leave the transaction open, and later writes would silently join it. If
    // SQLite has already rolled back, autocommit is on and there is nothing to undo.
    if (!committed && db_ != nullptr && !sqlite3_get_autocommit(db_)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  batchLost_ = false;
  // Runs even after a lost batch, since earlier commits may still await a checkpoint. The depth is
  // 0 by now, so Save does not defer again.
  if (saveWhenCommitted_) {
    saveWhenCommitted_ = false;
    Save();
  }
  return committed;
}

bool PreferencesStore::BatchUsable(const std::string& what) {
  if (batchDepth_ == 0) return true;
  // Autocommit is off inside a transaction, so finding it on at depth 1 or more means the
  // transaction has gone.
  if (!batchLost_ && db_ != nullptr && sqlite3_get_autocommit(db_)) {
    // SQLite rolled the batch back after a failed write (a full disk): the writes that follow would
    // otherwise commit one by one, without the ones before them.
    batchLost_ = true;
    Debug::LogError("Preferences: a batch of writes to " + path_ + " was rolled back; none of it is stored");
  }
  if (batchLost_) {
    Debug::LogError("Preferences: cannot " + what + " in " + path_ + ": its batch was rolled back");
    return false;
  }
  return true;
}

void PreferencesStore::SetInt(const std::string& key, int value) {
  // Declared before anything is bound, so every way out releases the pointers into key. The
  // replace hits the same key and type only, leaving the key's other slots alone.
  StepScope scope(set_);
  if (set_ == nullptr || !BatchUsable("set \"" + key + "\"")) return;
  BindText(set_, 1, key);
  sqlite3_bind_int(set_, 2, kInt);
  sqlite3_bind_int(set_, 3, value);
  Run(set_, "set \"" + key + "\"");
}

void PreferencesStore::SetFloat(const std::string& key, float value) {
  StepScope scope(set_);
  if (set_ == nullptr || !BatchUsable("set \"" + key + "\"")) return;
  BindText(set_, 1, key);
  sqlite3_bind_int(set_, 2, kFloat);
  if (std::isnan(value)) {
    sqlite3_bind_null(set_, 3);
  } else {
    sqlite3_bind_double(set_, 3, static_cast<double>(value));  // every float is exact as a double
  }
  Run(set_, "set \"" + key + "\"");
}

void PreferencesStore::SetString(const std::string& key, const std::string& value) {
  StepScope scope(set_);
  if (set_ == nullptr || !BatchUsable("set \"" + key + "\"")) return;
  BindText(set_, 1, key);
  sqlite3_bind_int(set_, 2, kString);
  BindText(set_, 3, value);
  Run(set_, "set \"" + key + "\"");
}

// True for a slot of any type, even one holding NULL; a failed read counts as absent.
bool PreferencesStore::HasKey(const std::string& key) const {
  if (has_ == nullptr) return false;
  StepScope scope(has_);
  BindText(has_, 1, key);
  const int rc = sqlite3_step(has_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Debug::LogError("Preferences: cannot read \"" + key + "\" from " + path_ + ": " + sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

// Removes the key's slots of all types, not just one.
void PreferencesStore::DeleteKey(const std::string& key) {
  StepScope scope(deleteKey_);
  if (deleteKey_ == nullptr || !BatchUsable("delete \"" + key + "\"")) return;
  BindText(deleteKey_, 1, key);
  Run(deleteKey_, "delete \"" + key + "\"");
}

void PreferencesStore::DeleteAll() {
  StepScope scope(deleteAll_);
  if (!BatchUsable("delete all keys")) return;
  // Run ignores a null statement, so no check is needed here.
  Run(deleteAll_, "delete all keys");
}

bool PreferencesStore::Save() {
  if (inMemory_ || readOnly_ || db_ == nullptr) return false;
  if (batchDepth_ > 0) {
    // The false returned here means "not yet"; the outermost EndBatch retries and drops that
    // result.
    saveWhenCommitted_ = true;  // a checkpoint cannot take writes that are not committed yet
    return false;
  }
  // Copies the WAL into the database file with fsyncs on both; TRUNCATE also keeps the WAL from growing.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_BUSY) {
    Debug::LogWarning("Preferences: " + path_ + " is in use elsewhere; saved what could be saved");
  } else if (rc != SQLITE_OK) {
    Debug::LogError("Preferences: cannot save " + path_ + ": " + sqlite3_errmsg(db_));
  }
  // A recorded problem keeps this false even when the checkpoint succeeds, because some writes
  // never reached the file.
  return rc == SQLITE_OK && problem_.empty();
}

PrefsDump PreferencesStore::Dump() const {
  PrefsDump result{Json::object()};
  Json& dump = result.json;
  if (dump_ == nullptr) return result;
  StepScope scope(dump_);
  int rc;
  while ((rc = sqlite3_step(dump_)) == SQLITE_ROW) {
    const std::string key = ColumnText(dump_, 0);
    const bool isNull = sqlite3_column_type(dump_, 2) == SQLITE_NULL;
    // Creates a null entry on the key's first row; its later rows, adjacent thanks to the ORDER
    // BY, add to the same object.
    Json& entry = dump[key];
    switch (sqlite3_column_int(dump_, 1)) {
      case kInt:
        entry["int"] = sqlite3_column_int(dump_, 2);
        break;
      case kFloat:
        if (isNull) {
          entry["float"] = nullptr;  // NaN has no JSON form
        } else {
          entry["float"] = static_cast<float>(sqlite3_column_double(dump_, 2));
        }
        break;
      case kString:
        entry["string"] = ColumnText(dump_, 2);
        break;
      default:
        break;  // a row this code never writes
    }
    // Still null means no known type has been seen for this key, so the placeholder is removed; a
    // known type code sorted earlier would have made it an object.
    if (entry.is_null()) dump.erase(key);
  }
  if (rc != SQLITE_DONE) {
    Debug::LogError("Preferences: cannot read " + path_ + ": " + sqlite3_errmsg(db_));
  }
  return result;
}

}  // namespace engine
