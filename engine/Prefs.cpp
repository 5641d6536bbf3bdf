#include "engine/Prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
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

constexpr char kSqliteMagic[] = "SQLite format 3";  // with its terminating zero, the first 16 bytes
constexpr size_t kSqliteHeaderBytes = 100;

// SQLite takes any file shorter than its header for an empty database and writes over it; such a file
// was something else, so it is kept. An empty file is a new store.
std::string CheckHeader(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return std::string();
  std::ifstream in(path, std::ios::binary);
  char header[sizeof kSqliteMagic] = {};
  in.read(header, sizeof header);
  if (size < kSqliteHeaderBytes || !in || std::memcmp(header, kSqliteMagic, sizeof header) != 0) {
    return "not an SQLite database (" + std::to_string(size) + " bytes)";
  }
  return std::string();
}

// A database that holds tables of its own but no prefs table belongs to something else.
std::string CheckForeign(sqlite3* db, int* code) {
  *code = SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", -1, &statement,
      nullptr);
  std::string problem;
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const int objects = sqlite3_column_int(statement, 0);
    if (objects > 0) problem = "a database of something else, without a prefs table";
  } else {
    *code = rc;
    problem = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  return problem;
}

// Looks at an existing file without writing to it: a bad file is moved aside exactly as it was, and a
// read-write connection would fold a WAL lying beside it into it on close.
Attempt Inspect(const std::string& path) {
  if (std::string header = CheckHeader(path); !header.empty())
    return Failed(nullptr, SQLITE_OK, true, header);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) return FailedWithMessage(db, rc);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  bool exists = false;
  int code = SQLITE_OK;
  std::string problem = CheckShape(db, &exists, &code);
  if (problem.empty() && !exists) problem = CheckForeign(db, &code);
  if (problem.empty()) problem = QuickCheck(db, &code);
  if (!problem.empty()) return Failed(db, code, code == SQLITE_OK, problem);
  sqlite3_close_v2(db);
  return Attempt();
}

// Why a file cannot be opened for writing, in the system's words, or "" when nothing stands in the way.
// A folder that cannot be written is as bad as the file: SQLite keeps its journal beside it.
std::string WriteBlocker(const std::string& path, bool existed) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  if (!fs::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
  if (existed && ::access(path.c_str(), W_OK) != 0)
    return std::string("cannot write it: ") + std::strerror(errno);
  if (::access(folder.c_str(), W_OK) != 0) {
    return "cannot write in the folder " + folder.string() + ": " + std::strerror(errno);
  }
  return std::string();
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
  if (sqlite3_db_readonly(db, "main") == 1) return Failed(db, SQLITE_READONLY, false, "read-only");

  bool exists = false;
  int code = SQLITE_OK;
  const std::string problem = CheckShape(db, &exists, &code);
  if (!problem.empty()) return Failed(db, code, code == SQLITE_OK, problem);

    // WAL: a set is one small append, and committed data is in the file once the call returns, so a
    // killed process loses nothing. NORMAL syncs at checkpoints, which Save() forces.
#ifdef __EMSCRIPTEN__
  // In the browser the file lives in memory and the page copies whole files to IndexedDB between frames,
  // never inside a transaction, so the stored copy is always a committed one: the journal can stay in
  // memory, and there is no shared memory for WAL.
  sqlite3_exec(db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
#else
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
#endif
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

// "file:<path>?immutable=1", with the characters a URI gives a meaning escaped.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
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

std::unique_ptr<PreferencesStore> PreferencesStore::Fallback(const std::string& path,
                                                             const std::string& reason) {
  Debug::LogError("Preferences: cannot use " + path + " (" + reason +
                  "); preferences are kept in memory for this session and progress is not saved");
  std::unique_ptr<PreferencesStore> store = InMemory();
  store->problem_ = "the save file cannot be used (" + reason + ")";
  store->openError_ = reason;
  return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::ReadOnlyCopy(const std::string& path) {
  // The progress in the file is what the player has; it is played on from a copy in memory, since the
  // file itself takes no writes.
  sqlite3* file = nullptr;
  sqlite3_stmt* rows = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(file, "SELECT key, type, value FROM prefs", -1, &rows, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(rows);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    // A journal-mode WAL file needs its shared-memory file, which a read-only folder cannot take; the
    // file alone is then read as it stands.
    sqlite3_finalize(rows);
    rows = nullptr;
    sqlite3_close_v2(file);
    file = nullptr;
    rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v2(file, "SELECT key, type, value FROM prefs", -1, &rows, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(rows);
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    const std::string error = file != nullptr ? sqlite3_errmsg(file) : sqlite3_errstr(rc);
    sqlite3_finalize(rows);
    sqlite3_close_v2(file);
    return Fallback(path, "it is read-only and cannot be read: " + error);
  }
  std::unique_ptr<PreferencesStore> store = InMemory();
  sqlite3_exec(store->db_, "BEGIN", nullptr, nullptr, nullptr);
  for (; rc == SQLITE_ROW && store->set_ != nullptr; rc = sqlite3_step(rows)) {
    StepScope scope(store->set_);
    for (int column = 0; column < 3; ++column) {
      sqlite3_bind_value(store->set_, column + 1, sqlite3_column_value(rows, column));
    }
    store->Run(store->set_, "copy a row");
  }
  sqlite3_exec(store->db_, "COMMIT", nullptr, nullptr, nullptr);
  const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(file);
  sqlite3_finalize(rows);
  sqlite3_close_v2(file);
  if (!error.empty()) return Fallback(path, "it is read-only and cannot be read: " + error);
  store->path_ = path;
  store->inMemory_ = false;
  store->readOnly_ = true;
  store->problem_ = "the save file is read-only";
  return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const std::string& path) {
  if (path.empty() || path == kMemoryPath) return InMemory();

  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) return Fallback(path, "it is not a file");

  auto readOnly = [&path](const std::string& why) {
    Debug::LogError("Preferences: " + path + " is read-only (" + why +
                    "); the game goes on with the stored progress, but nothing is saved this session");
    return ReadOnlyCopy(path);
  };
  const std::string blocker = WriteBlocker(path, existed);
  if (!blocker.empty()) {
    if (!existed) return Fallback(path, blocker);
    Attempt inspected = Inspect(path);
    if (inspected.invalid) {
      return Fallback(path, "not a valid preferences store (" + inspected.reason +
                                ") and cannot be moved aside: " + blocker);
    }
    return readOnly(blocker);
  }

  Attempt attempt = OpenFile(path, existed);
  if (attempt.db == nullptr && attempt.invalid && existed) {
    std::string error;
    const std::string aside = MoveAside(path, &error);
    if (aside.empty()) {
      return Fallback(path, "not a valid preferences store (" + attempt.reason + ") and " + error);
    }
    Debug::LogError("Preferences: " + path + " is not a valid preferences store (" + attempt.reason +
                    "); moved it to " + aside + " and started empty");
    attempt = OpenFile(path, false);
  }
  if (attempt.db == nullptr && existed && attempt.reason == "read-only")
    return readOnly("a read-only medium");
  if (attempt.db == nullptr) return Fallback(path, attempt.reason);

  std::unique_ptr<PreferencesStore> store(new PreferencesStore(attempt.db, path, false));
  std::string error;
  if (!store->Prepare(&error)) return Fallback(path, error);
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

bool PreferencesStore::Save() {
  if (inMemory_ || readOnly_ || db_ == nullptr) return false;
  if (batchDepth_ > 0) {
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
  return rc == SQLITE_OK && problem_.empty();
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
bool PlayerPrefs::Save() {
  return Store().Save();
}

}  // namespace engine
