// Opening the preferences file: checking that it is a store of ours, moving a bad one aside, and the
// in-memory stand-ins for a file that cannot be written or used at all.

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/PrefsSql.h"
#include "engine/SafeFile.h"

namespace engine {

using namespace prefs_sql;

namespace {

namespace fs = std::filesystem;

// Another process may briefly hold the file (a second copy of the game).
constexpr int kBusyMilliseconds = 2000;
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
// A file that cannot be read at all is not judged: *unreadable is set and it is left where it is.
std::string CheckHeader(const std::string& path, bool* unreadable) {
  *unreadable = false;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return std::string();
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    *unreadable = true;
    return std::string("cannot read it: ") + std::strerror(errno);
  }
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
  bool unreadable = false;
  if (std::string header = CheckHeader(path, &unreadable); !header.empty())
    return Failed(nullptr, SQLITE_OK, !unreadable, header);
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

std::unique_ptr<PreferencesStore> PreferencesStore::Fallback(const std::string& path,
                                                             const std::string& reason) {
  Debug::LogError("Preferences: cannot use " + path + " (" + reason +
                  "); preferences are kept in memory for this session and progress is not saved");
  std::unique_ptr<PreferencesStore> store = InMemory();
  store->problem_ = "the save file cannot be used (" + reason + ")";
  store->openError_ = reason;
  return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::ReadOnlyCopy(const std::string& path, bool fileAlone) {
  // The progress in the file is what the player has; it is played on from a copy in memory, since the
  // file itself takes no writes.
  sqlite3* file = nullptr;
  sqlite3_stmt* rows = nullptr;
  int rc = fileAlone ? SQLITE_CANTOPEN : sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr);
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
  if (existed && ::access(path.c_str(), R_OK) != 0)
    return Fallback(path, std::string("cannot read it: ") + std::strerror(errno));
  std::string linkTarget;
  if (const std::string problem = DatabaseFileProblem(path, &linkTarget); !problem.empty())
    return Fallback(path, problem);
  if (!linkTarget.empty())
    Debug::Log("Preferences: " + path + " is a symbolic link to " + linkTarget + "; the store there is used");
  if (const std::string side = SideFileProblem(path); !side.empty()) {
    // SQLite cannot open the store beside it, and a link there could send its writes anywhere: the
    // progress in the file is played on from a copy and nothing is written until it is removed.
    if (!existed) return Fallback(path, side);
    Debug::LogError("Preferences: " + side + "; the game goes on with the progress in " + path +
                    ", but nothing is saved this session");
    std::unique_ptr<PreferencesStore> copy = ReadOnlyCopy(path, true);
    if (copy->IsReadOnly()) copy->problem_ = "the save file cannot be written (" + side + ")";
    return copy;
  }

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

}  // namespace engine
