#include "engine/Prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMemoryPath = ":memory:";
// Another process may briefly hold the file (a second copy of the game).
constexpr int kBusyMilliseconds = 2000;

// Type column codes; the order is also the order Dump() lists the slots of a key.
constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kString = 2;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value, "
    "PRIMARY KEY(key, type)) WITHOUT ROWID";

// Bindings point into the caller's strings, so a statement is reset and unbound before they go away.
class StepScope {
 public:
  explicit StepScope(sqlite3_stmt* statement) : statement_(statement) {}
  ~StepScope() {
    if (statement_ != nullptr) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  sqlite3_stmt* statement_;
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return std::string();
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// The outcome of opening a file: a usable handle, or why not. `invalid` means the file is there but is
// not a preferences store (not a database, damaged, or a prefs table of another shape); anything else
// (no permission, no folder, locked) leaves the file alone.
struct Attempt {
  sqlite3* db = nullptr;
  bool invalid = false;
  std::string reason;
};

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Attempt Failed(sqlite3* db, int code, bool invalid, std::string reason) {
  Attempt attempt;
  attempt.invalid = invalid || IsDamage(code);
  attempt.reason = std::move(reason);
  sqlite3_close_v2(db);
  return attempt;
}

Attempt FailedWithMessage(sqlite3* db, int code) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Failed(db, code, false, message);
}

// Checks the prefs table, if there is one: the three columns with the (key, type) primary key.
// Returns an empty string when it fits, otherwise what is wrong; sets *code on an SQLite error.
std::string CheckShape(sqlite3* db, bool* exists, int* code) {
  *exists = false;
  *code = SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE", -1,
                              &statement, nullptr);
  std::string problem;
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
    const std::string kind = ColumnText(statement, 0);
    if (kind == "table") {
      *exists = true;
    } else {
      problem = "\"prefs\" is a " + kind + ", not a table";
    }
  }
  if (rc != SQLITE_DONE) {
    *code = rc;
    problem = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  if (!problem.empty() || !*exists) return problem;

  rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &statement, nullptr);
  int columns = 0;
  bool fits = true;
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
    ++columns;
    const std::string name = Lower(ColumnText(statement, 1));
    const std::string declared = Lower(ColumnText(statement, 2));
    const int pk = sqlite3_column_int(statement, 5);
    if (name == "key") {
      fits = fits && declared == "text" && pk == 1;
    } else if (name == "type") {
      fits = fits && declared == "integer" && pk == 2;
    } else if (name == "value") {
      fits = fits && pk == 0;
    } else {
      fits = false;
    }
  }
  if (rc != SQLITE_DONE) {
    *code = rc;
    problem = sqlite3_errmsg(db);
  } else if (!fits || columns != 3) {
    problem = "the prefs table has the wrong columns";
  }
  sqlite3_finalize(statement);
  return problem;
}

// Damaged pages would otherwise surface later as failed reads and writes in the middle of a game.
std::string QuickCheck(sqlite3* db, int* code) {
  *code = SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    verdict = ColumnText(statement, 0);
    if (verdict == "ok") verdict.clear();
  } else {
    *code = rc;
    verdict = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  return verdict;
}

// Looks at an existing file without writing to it: a bad file is moved aside exactly as it was, and a
// read-write connection would fold a WAL lying beside it into it on close.
Attempt Inspect(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) return FailedWithMessage(db, rc);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  bool exists = false;
  int code = SQLITE_OK;
  std::string problem = CheckShape(db, &exists, &code);
  if (problem.empty()) problem = QuickCheck(db, &code);
  if (!problem.empty()) return Failed(db, code, code == SQLITE_OK, problem);
  sqlite3_close_v2(db);
  return Attempt();
}

Attempt OpenFile(const std::string& path, bool existed) {
  if (existed) {
    Attempt inspected = Inspect(path);
    // Anything else (a lock, a hot journal a read-only look cannot roll back) is for the read-write
    // open below to settle or report.
    if (inspected.invalid) return inspected;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return FailedWithMessage(db, rc);
  sqlite3_busy_timeout(db, kBusyMilliseconds);

  bool exists = false;
  int code = SQLITE_OK;
  const std::string problem = CheckShape(db, &exists, &code);
  if (!problem.empty()) return Failed(db, code, code == SQLITE_OK, problem);

  // WAL: a set is one small append, and committed data is in the file once the call returns, so a
  // killed process loses nothing. NORMAL syncs at checkpoints, which Save() forces.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (!exists) {
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FailedWithMessage(db, rc);
  }
  Attempt attempt;
  attempt.db = db;
  return attempt;
}

bool Taken(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Renames the file (and any journal beside it, which SQLite would otherwise replay into the new store)
// to "<path>.corrupt-<N>". Returns the new path, or "" with *error set.
std::string MoveAside(const std::string& path, std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    const std::string target = path + ".corrupt-" + std::to_string(n);
    bool free = !Taken(target);
    for (const char* sidecar : kSidecars) free = free && !Taken(target + sidecar);
    if (!free) continue;

    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
      *error = "cannot rename it to " + target + ": " + ec.message();
      return std::string();
    }
    for (const char* sidecar : kSidecars) {
      if (!Taken(path + sidecar)) continue;
      fs::rename(path + sidecar, target + sidecar, ec);
      if (ec) {
        *error = "moved it to " + target + " but cannot move " + path + sidecar + ": " + ec.message();
        return std::string();
      }
    }
    return target;
  }
  *error = "no free name " + path + ".corrupt-<N>";
  return std::string();
}

}  // namespace

PreferencesStore::PreferencesStore(sqlite3* db, std::string path, bool inMemory)
    : db_(db), path_(std::move(path)), inMemory_(inMemory) {
  static unsigned long long lastId = 0;
  id_ = ++lastId;
  if (db_ != nullptr) {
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
    batchDepth_ = 1;
    EndBatch();
  }
  for (sqlite3_stmt* statement : {get_, set_, has_, deleteKey_, deleteAll_, dump_})
    sqlite3_finalize(statement);
  sqlite3_close_v2(db_);  // the last connection checkpoints the WAL into the file
}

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
  if (rc != SQLITE_OK) error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(db, kMemoryPath, true));
  // Without statements every call answers with its default: the game goes on, just without memory.
  if (rc != SQLITE_OK || !store->Prepare(&error)) {
    Debug::LogError("Preferences: cannot create an in-memory store: " + error);
  }
  return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const std::string& path) {
  if (path.empty() || path == kMemoryPath) return InMemory();

  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    Debug::LogError("Preferences: " + path +
                    " is not a file; preferences are kept in memory for this session");
    return InMemory();
  }

  Attempt attempt = OpenFile(path, existed);
  if (attempt.db == nullptr && attempt.invalid && existed) {
    std::string error;
    const std::string aside = MoveAside(path, &error);
    if (aside.empty()) {
      Debug::LogError("Preferences: " + path + " is not a valid preferences store (" + attempt.reason +
                      ") and " + error + "; preferences are kept in memory for this session");
      return InMemory();
    }
    Debug::LogError("Preferences: " + path + " is not a valid preferences store (" + attempt.reason +
                    "); moved it to " + aside + " and started empty");
    attempt = OpenFile(path, false);
  }
  if (attempt.db == nullptr) {
    Debug::LogError("Preferences: cannot use " + path + " (" + attempt.reason +
                    "); preferences are kept in memory for this session");
    return InMemory();
  }

  std::unique_ptr<PreferencesStore> store(new PreferencesStore(attempt.db, path, false));
  std::string error;
  if (!store->Prepare(&error)) {
    Debug::LogError("Preferences: cannot use " + path + " (" + error +
                    "); preferences are kept in memory for this session");
    return InMemory();
  }
  return store;
}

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
  return ColumnText(get_, 0);
}

void PreferencesStore::Run(sqlite3_stmt* statement, const std::string& what) {
  if (statement == nullptr) return;
  const int rc = sqlite3_step(statement);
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
  if (batchDepth_++ > 0) return;
  batchLost_ = false;
  saveWhenCommitted_ = false;
  // IMMEDIATE takes the write lock now, so a second copy of the game cannot make the commit fail.
  if (!Exec("BEGIN IMMEDIATE", "start a batch of writes")) batchLost_ = true;
}

bool PreferencesStore::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
  bool committed = false;
  if (!batchLost_) {
    committed = Exec("COMMIT", "commit a batch of writes");
    if (!committed && db_ != nullptr && !sqlite3_get_autocommit(db_)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  batchLost_ = false;
  if (saveWhenCommitted_) {
    saveWhenCommitted_ = false;
    Save();
  }
  return committed;
}

bool PreferencesStore::BatchUsable(const std::string& what) {
  if (batchDepth_ == 0) return true;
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

void PreferencesStore::DeleteKey(const std::string& key) {
  StepScope scope(deleteKey_);
  if (deleteKey_ == nullptr || !BatchUsable("delete \"" + key + "\"")) return;
  BindText(deleteKey_, 1, key);
  Run(deleteKey_, "delete \"" + key + "\"");
}

void PreferencesStore::DeleteAll() {
  StepScope scope(deleteAll_);
  if (!BatchUsable("delete all keys")) return;
  Run(deleteAll_, "delete all keys");
}

void PreferencesStore::Save() {
  if (inMemory_ || db_ == nullptr) return;
  if (batchDepth_ > 0) {
    saveWhenCommitted_ = true;  // a checkpoint cannot take writes that are not committed yet
    return;
  }
  // Copies the WAL into the database file with fsyncs on both; TRUNCATE also keeps the WAL from growing.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_BUSY) {
    Debug::LogWarning("Preferences: " + path_ + " is in use elsewhere; saved what could be saved");
  } else if (rc != SQLITE_OK) {
    Debug::LogError("Preferences: cannot save " + path_ + ": " + sqlite3_errmsg(db_));
  }
}

nlohmann::ordered_json PreferencesStore::Dump() const {
  nlohmann::ordered_json dump = nlohmann::ordered_json::object();
  if (dump_ == nullptr) return dump;
  StepScope scope(dump_);
  int rc;
  while ((rc = sqlite3_step(dump_)) == SQLITE_ROW) {
    const std::string key = ColumnText(dump_, 0);
    const bool isNull = sqlite3_column_type(dump_, 2) == SQLITE_NULL;
    nlohmann::ordered_json& entry = dump[key];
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
    if (entry.is_null()) dump.erase(key);
  }
  if (rc != SQLITE_DONE) {
    Debug::LogError("Preferences: cannot read " + path_ + ": " + sqlite3_errmsg(db_));
  }
  return dump;
}

namespace {

std::unique_ptr<PreferencesStore>& CurrentStore() {
  static std::unique_ptr<PreferencesStore> store;
  return store;
}

}  // namespace

PlayerPrefs::Batch::Batch() {
  PreferencesStore& store = Store();
  storeId_ = store.Id();
  store.BeginBatch();
}

PlayerPrefs::Batch::~Batch() {
  std::unique_ptr<PreferencesStore>& store = CurrentStore();
  if (store && store->Id() == storeId_) store->EndBatch();
}

void PlayerPrefs::Use(std::unique_ptr<PreferencesStore> store) {
  CurrentStore() = std::move(store);
}

PreferencesStore& PlayerPrefs::Store() {
  std::unique_ptr<PreferencesStore>& store = CurrentStore();
  if (!store) store = PreferencesStore::InMemory();
  return *store;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
  Store().SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  Store().SetFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
  return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
  Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
  Store().DeleteAll();
}
void PlayerPrefs::Save() {
  Store().Save();
}

}  // namespace engine
