/*
 * Stores a tree of JSON values in SQLite and tells listeners when parts of it change. Set checks
 * the path and the text, then changes either tree_, whose top-level keys Store copies to the nodes
 * table, or the score rows, inside a transaction that also keeps the player count of each level in
 * step. Get joins both halves again, and QueryLeaderboard works out ranks from the rows and
 * counts. Read, ReadLeaderboard and AddValueListener only queue work: Poll must run in a later
 * frame to complete it and call back. The names in scores_ and levels_ decide which copy of the
 * score tables is used.
 */
#include "engine/services/LocalRealtimeDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/SafeFile.h"
#include "engine/Time.h"

namespace engine {

namespace {

constexpr const char* kNodes = "CREATE TABLE IF NOT EXISTS nodes(key TEXT PRIMARY KEY, json TEXT NOT NULL)";
// One row per login: the record as written; `best`, the highest passedLVLs of a checked record this
// login has written (kept when a later record is broken); `name`, `steps` and `passed` from the record
// when it passes the checks, null otherwise. Only checked rows are on the leaderboard's index.
constexpr const char* kScores =
    "CREATE TABLE IF NOT EXISTS %s(login TEXT PRIMARY KEY, json TEXT NOT NULL, best INTEGER, "
    "name TEXT, steps INTEGER, passed INTEGER)";
// How many leaderboard rows each best level has: the rows ahead of a player are the sum over the better
// levels (a few hundred at most) and a count within the player's own level.
constexpr const char* kLevels =
    "CREATE TABLE IF NOT EXISTS %s(best INTEGER PRIMARY KEY, players INTEGER NOT NULL)";
// The column order is the ranking order and matches the ORDER BY in QueryLeaderboard, so SQLite
// can read the top rows straight from the index. Being partial, it serves only queries that also
// say "name IS NOT NULL". The placeholder takes the index name and its table together, from
// IndexName.
constexpr const char* kRanking =
    "CREATE INDEX IF NOT EXISTS %s(best DESC, steps ASC, login ASC) WHERE name IS NOT NULL";

// True as well when the paths are equal, and the empty path (the root) is a prefix of every path.
// The size test comes first because std::equal reads as many elements of b as a has.
bool IsPrefix(const DatabasePath& a, const DatabasePath& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Walks down from tree, starting at path[from], and gives null when a key is absent or a value on
// the way is not an object. The result points into tree, so it holds only until that tree changes.
const Json* Find(const Json& tree, const DatabasePath& path, size_t from = 0) {
  const Json* node = &tree;
  for (size_t i = from; i < path.size(); ++i) {
    if (!node->is_object()) return nullptr;
    auto it = node->find(path[i]);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  return node;
}

// The database keeps no empty objects and no nulls: removing the last child removes the parent.
void Prune(Json& node) {
  if (!node.is_object()) return;
  for (auto it = node.begin(); it != node.end();) {
    // Children go first, so a chain of emptied parents collapses in one pass: {"a":{"b":null}}
    // becomes {"a":{}} and then {}. The node passed in is itself never removed, which is why
    // callers test it with IsNothing or keep an empty root. Arrays are left as they are, nulls
    // inside them included.
    Prune(*it);
    if (it->is_null() || (it->is_object() && it->empty())) {
      it = node.erase(it);
    } else {
      ++it;
    }
  }
}

bool IsNothing(const Json& value) {
  return value.is_null() || (value.is_object() && value.empty());
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    // A failed prepare leaves null, which Row and Done answer with false. A read then looks like
    // an empty result, so a caller that must tell the two apart asks Ok first, as Load does.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement_ != nullptr; }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as the result of
    // ToCompactJson can be passed. The explicit length keeps text with a zero byte whole.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, int64_t number) {
    sqlite3_bind_int64(statement_, index, number);
    return *this;
  }
  Statement& BindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
  }
  bool Row() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
  bool Done() { return statement_ && sqlite3_step(statement_) == SQLITE_DONE; }
  // Needed before a statement is used again: SQLite refuses new bindings on one that has been
  // stepped and not reset. Clearing sets old parameters to null, so none leaks into the next run.
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::string Text(int column) const {
    // The text is fetched before its byte count, since the fetch may convert the column and the
    // count must describe the converted form. A null column reads as an empty string; use IsNull
    // to tell them apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : "";
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// Table names cannot be bound as parameters, so they are put into the SQL text. The pattern must
// contain "%s", otherwise replace throws; only the first one is filled.
std::string Format(const char* pattern, const std::string& name) {
  std::string out = pattern;
  out.replace(out.find("%s"), 2, name);
  return out;
}

// In SQLite the schema goes before the index name and not before the table: "main.scores" becomes
// "main.scores_ranking ON scores". With no dot in the name, npos + 1 wraps to 0 and the whole name
// is used as the table.
std::string IndexName(const std::string& table) {
  const size_t dot = table.find('.');
  return table.substr(0, dot + 1) + "scores_ranking ON " + table.substr(dot + 1);
}

}  // namespace

// Load runs whichever database was opened. A file that fails falls back to memory, and onDisk_
// then stays false, which keeps Store from writing rows.
LocalRealtimeDatabase::LocalRealtimeDatabase(const std::string& path) : path_(path) {
  if (!path.empty() && path != ":memory:" && OpenFile(path)) {
    onDisk_ = true;
  } else {
    OpenMemory();
  }
  Load();
}

// Statements live only inside single calls, so none is open here. Closing a null handle does
// nothing.
LocalRealtimeDatabase::~LocalRealtimeDatabase() {
  sqlite3_close_v2(db_);
}

bool LocalRealtimeDatabase::OpenFile(const std::string& path) {
  // Nothing is created where a link points, nor beside a side file that is not SQLite's.
  std::string linkTarget;
  std::string problem = DatabaseFileProblem(path, &linkTarget);
  if (problem.empty()) problem = SideFileProblem(path);
  if (!problem.empty()) {
    Debug::LogError("Realtime database: cannot use " + path + " (" + problem +
                    "); the tree is kept in memory for this session");
    return false;
  }
  if (!linkTarget.empty())
    Debug::Log("Realtime database: " + path + " is a symbolic link to " + linkTarget +
               "; the file there is used");
  sqlite3* db = nullptr;
  // Opening hardly touches the file, so a file that is not a database usually shows itself only
  // when Prepare runs its first statements. That is why success needs both steps.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    db_ = db;
    if (Prepare()) return true;
  }
  Debug::LogError("Realtime database: cannot use " + path + " (" +
                  (db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc))) +
                  "); the tree is kept in memory for this session");
  // SQLite can hand back a handle even when opening fails, and it must be closed too. The message
  // above is read from it first, and db_ is cleared so that OpenMemory starts afresh.
  sqlite3_close_v2(db);
  db_ = nullptr;
  return false;
}

void LocalRealtimeDatabase::OpenMemory() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !Prepare()) {
    Debug::LogError("Realtime database: cannot open an in-memory database");
  }
}

bool LocalRealtimeDatabase::Prepare() {
  // Another connection holding the file's lock is waited for up to 2000 ms before a statement
  // fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec(kNodes) || !Exec(Format(kScores, scores_).c_str()) ||
      !Exec(Format(kRanking, IndexName(scores_)).c_str()))
    return false;
  bool counted = false;
  {
    // Asked before the table is created, because afterwards the answer would always be yes. A
    // database with score rows but no level table gets its counts built once here; later starts
    // trust the stored counts and skip the scan.
    Statement known(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'score_levels'");
    counted = known.Row();
  }
  return Exec(Format(kLevels, levels_).c_str()) && (counted || RecountLevels());
}

// Rebuilds the counts from the rows themselves. Listed rows with best 9, 9 and 4 give the levels 9
// with 2 players and 4 with 1. The two statements are atomic only when the caller has a
// transaction open.
bool LocalRealtimeDatabase::RecountLevels() {
  return Exec(("DELETE FROM " + levels_).c_str()) &&
         Exec(("INSERT INTO " + levels_ + "(best, players) SELECT best, count(*) FROM " + scores_ +
               " WHERE name IS NOT NULL GROUP BY best")
                  .c_str());
}

// Adds change to the players of one level, making the row if there is none. With 3 players at
// level 7, a change of -1 leaves 2.
bool LocalRealtimeDatabase::CountLevel(int64_t best, int64_t change) {
  Statement add(db_, "INSERT INTO " + levels_ +
                         "(best, players) VALUES(?1, ?2) ON CONFLICT(best) DO UPDATE SET players = players + "
                         "excluded.players");
  add.Bind(1, best).Bind(2, change);
  if (!add.Done()) return false;
  // An emptied level loses its row, so the table stays as small as the number of levels in use.
  Statement empty(db_, "DELETE FROM " + levels_ + " WHERE best = ?1 AND players <= 0");
  empty.Bind(1, best);
  return empty.Done();
}

bool LocalRealtimeDatabase::Exec(const char* sql) const {
  return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The other top-level keys are few and small; the score table stays in its rows.
void LocalRealtimeDatabase::Load() {
  if (!db_) return;
  // Comes before the entries are read, so that a score table moved into rows is not also loaded
  // into tree_, where it would hide those rows from Get.
  MoveOldScoreRow();
  Statement rows(db_, "SELECT key, json FROM nodes ORDER BY key");
  if (!rows.Ok()) {
    Debug::LogError("Realtime database: cannot read " + path_ + ": " + rows.Error());
    return;
  }
  while (rows.Row()) {
    const std::string name = rows.Text(0);
    Json value;
    std::string error;
    if (!RealtimeDatabase::IsValidKey(name) ||
        !RealtimeDatabase::ParseOutsideJson(rows.Text(1), value, error)) {
      // Left in the file as it is: a later write of this key replaces it.
      Debug::LogError("Realtime database: " + path_ + ": the entry \"" + name + "\" is skipped (" +
                      (error.empty() ? std::string("not a usable key") : error) + ")");
      continue;
    }
    tree_[name] = std::move(value);
  }
  Prune(tree_);
}

// Files written before the score table had rows of its own keep every record in one "scores" entry:
// moved once into the table, in one transaction, and then gone from the entries.
void LocalRealtimeDatabase::MoveOldScoreRow() {
  Statement old(db_, "SELECT json FROM nodes WHERE key = 'scores'");
  if (!old.Row()) return;
  Json value;
  std::string error;
  if (!RealtimeDatabase::ParseOutsideJson(old.Text(0), value, error) || !value.is_object()) {
    return;  // a broken or plain value stays where it is, as any other entry
  }
  // The write lock is taken up front. If any later step fails, the rollback leaves the old entry
  // in place and the next start tries again.
  if (!Exec("BEGIN IMMEDIATE")) return;
  if (ReplaceScores(value) && Exec("DELETE FROM nodes WHERE key = 'scores'") && Exec("COMMIT")) {
    Debug::Log("Realtime database: " + path_ + ": the score table now has one row per login");
    return;
  }
  Exec("ROLLBACK");
}

void LocalRealtimeDatabase::SetPersistenceEnabled(bool enabled) {
  if (enabled == persist_) return;
  persist_ = enabled;
  if (!onDisk_) return;
  // The score table goes on in a copy in memory; switched on again, the file's own table is used.
  if (!enabled) {
    const std::string copy = "session.scores";
    const std::string levels = "session.score_levels";
    // The attached database stays for the life of the connection, since attaching a second one
    // under the same name would fail. A later switch-off therefore finds the earlier copy, and
    // both of its tables are emptied before they are filled.
    attached_ = attached_ || Exec("ATTACH DATABASE ':memory:' AS session");
    if (attached_ && Exec(Format(kScores, copy).c_str()) && Exec(Format(kRanking, IndexName(copy)).c_str()) &&
        Exec(Format(kLevels, levels).c_str()) && Exec("DELETE FROM session.scores") &&
        Exec("INSERT INTO session.scores SELECT * FROM main.scores") &&
        Exec("DELETE FROM session.score_levels") &&
        Exec("INSERT INTO session.score_levels SELECT * FROM main.score_levels")) {
      // The names change only after every step has succeeded, so a half-filled copy is not used.
      // SELECT * lines up because both tables are created from the same text.
      scores_ = copy;
      levels_ = levels;
    }
  } else {
    scores_ = "main.scores";
    levels_ = "main.score_levels";
  }
}

// Brings one row of nodes into line with tree_: written when the key is there, deleted when it is
// gone. Call it after tree_ has been changed and pruned. It does nothing in memory or with
// persistence off, where tree_ alone holds the value.
void LocalRealtimeDatabase::Store(const std::string& topKey) {
  if (!db_ || !persist_ || !onDisk_) return;
  const Json* node = Find(tree_, {topKey});
  Statement statement(db_, node ? "INSERT OR REPLACE INTO nodes(key, json) VALUES(?1, ?2)"
                                : "DELETE FROM nodes WHERE key = ?1");
  statement.Bind(1, topKey);
  if (node) statement.Bind(2, ToCompactJson(*node));
  if (!statement.Done()) {
    Debug::LogError("Realtime database: cannot write \"" + topKey + "\" to " + path_ + ": " +
                    statement.Error());
  }
}

// ---- The score table ----

Json LocalRealtimeDatabase::ScoresValue() const {
  Json out;
  Statement rows(db_, "SELECT login, json FROM " + scores_ + " ORDER BY login");
  while (rows.Row()) {
    Json record;
    std::string error;
    // A row that no longer parses is left out, as a broken entry is.
    if (!RealtimeDatabase::ParseOutsideJson(rows.Text(1), record, error)) continue;
    RealtimeDatabase::AppendMember(out, rows.Text(0), std::move(record));  // logins are distinct
  }
  return out;
}

std::optional<std::string> LocalRealtimeDatabase::RecordText(const std::string& login) const {
  Statement row(db_, "SELECT json FROM " + scores_ + " WHERE login = ?1");
  row.Bind(1, login);
  if (!row.Row()) return std::nullopt;
  return row.Text(0);
}

// Writes or removes one row and moves its player between levels, so it belongs inside a
// transaction of the caller's. A broken record is still stored and still returns true, with the
// reason in broken; false means that a statement failed.
bool LocalRealtimeDatabase::PutRecord(const std::string& login, Json record, std::string* broken) {
  Prune(record);
  // The row as it stands, for the count of its level (a whole table written recounts at its end).
  bool wasListed = false;
  bool hadBest = false;
  int64_t oldBest = 0;
  if (!recounting_) {
    Statement before(db_, "SELECT best, name IS NOT NULL FROM " + scores_ + " WHERE login = ?1");
    before.Bind(1, login);
    if (before.Row()) {
      hadBest = !before.IsNull(0);
      oldBest = before.Int(0);
      wasListed = before.Int(1) != 0;
    }
  }
  // Removing the row forgets its best as well, so a record written later starts from its own
  // passedLVLs. A broken record, by contrast, keeps the row and its best.
  if (IsNothing(record)) {
    Statement remove(db_, "DELETE FROM " + scores_ + " WHERE login = ?1");
    remove.Bind(1, login);
    if (!remove.Done()) return false;
    return !wasListed || CountLevel(oldBest, -1);
  }
  RealtimeDatabase::ScoreRecord checked;
  std::string why;
  const bool ok = RealtimeDatabase::CheckScoreRecord(record, checked, why);
  if (!ok && broken) *broken = why;
  // SQLite's two-argument max is null when either side is null, hence the coalesce on both. Stored
  // 7 and new 5 give 7; stored 7 and a broken record give max(7, 7) = 7; with neither the result
  // stays null.
  Statement put(db_, "INSERT INTO " + scores_ +
                         "(login, json, best, name, steps, passed) VALUES(?1, ?2, ?3, ?4, ?5, ?3) "
                         "ON CONFLICT(login) DO UPDATE SET json = excluded.json, "
                         "best = max(coalesce(best, excluded.best), coalesce(excluded.best, best)), "
                         "name = excluded.name, steps = excluded.steps, passed = excluded.passed");
  put.Bind(1, login).Bind(2, ToCompactJson(record));
  if (ok) {
    put.Bind(3, checked.passedLVLs)
        .Bind(4, RealtimeDatabase::ShownName(checked.userName))
        .Bind(5, checked.steps);
  } else {
    put.BindNull(3).BindNull(4).BindNull(5);
  }
  if (!put.Done()) return false;
  if (recounting_) return true;
  // A listed row leaves its old level and joins the new one, even when they are the same. From
  // best 7, a new 9 takes one from level 7 and adds one to 9; a new 5 takes one from 7 and puts it
  // back. A broken record only leaves.
  if (wasListed && !CountLevel(oldBest, -1)) return false;
  // Must give the same result as the max in the SQL above, or the counts drift from the rows.
  const int64_t best = hadBest ? std::max(oldBest, checked.passedLVLs) : checked.passedLVLs;
  return !ok || CountLevel(best, 1);
}

// Logins missing from value are deleted and the others are updated in place rather than cleared
// first, so they keep their best. A value that is not an object empties the table. Needs the
// caller's transaction, as it stops at the first failure.
bool LocalRealtimeDatabase::ReplaceScores(const Json& value) {
  std::unordered_set<std::string> kept;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) kept.insert(it.key());
  }
  // The logins are gathered first and deleted afterwards, so the table does not change under the
  // SELECT that is walking it.
  std::vector<std::string> gone;
  {
    Statement logins(db_, "SELECT login FROM " + scores_);
    while (logins.Row()) {
      std::string login = logins.Text(0);
      if (!kept.count(login)) gone.push_back(std::move(login));
    }
  }
  Statement remove(db_, "DELETE FROM " + scores_ + " WHERE login = ?1");
  for (const std::string& login : gone) {
    remove.Reset();
    remove.Bind(1, login);
    if (!remove.Done()) return false;
  }
  if (!value.is_object()) return RecountLevels();
  size_t brokenCount = 0;
  std::string first;
  // Makes PutRecord skip its per-row counting, as RecountLevels at the end does it in one query.
  // The flag outlives this call, so the failure path has to clear it too.
  recounting_ = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    std::string why;
    if (!PutRecord(it.key(), it.value(), &why)) {
      recounting_ = false;
      return false;
    }
    if (!why.empty() && brokenCount++ == 0)
      first = "\"" + RealtimeDatabase::ShownName(it.key()) + "\": " + why;
  }
  recounting_ = false;
  WarnBroken(brokenCount, first);
  return RecountLevels();
}

// Under a transaction of the caller's.
bool LocalRealtimeDatabase::WriteUnderScores(const DatabasePath& path, Json value) {
  if (path.size() == 1) {
    // The table as a whole; a plain value in its place is kept with the other entries.
    Prune(value);
    // The table and a plain value under the same key exclude each other: a plain value empties the
    // table, and an object or null removes the plain value. Get relies on this when it looks in
    // tree_ first.
    const bool plain = !value.is_object() && !value.is_null();
    if (!ReplaceScores(plain ? Json() : value)) return false;
    if (plain) {
      tree_[SCORES_KEY] = std::move(value);
    } else {
      tree_.erase(SCORES_KEY);
    }
    Store(SCORES_KEY);
    return true;
  }
  // A plain value on the way becomes the table; an old entry of that name that could not be read goes too.
  tree_.erase(SCORES_KEY);
  Store(SCORES_KEY);
  const std::string& login = path[1];
  std::string why;
  if (path.size() == 2) {
    if (!PutRecord(login, std::move(value), &why)) return false;
    WarnBroken(why.empty() ? 0 : 1, "\"" + RealtimeDatabase::ShownName(login) + "\": " + why);
    return true;
  }
  // A write below a record reads the whole record, changes one place and puts it all back. Setting
  // scores/p1/steps thus checks the full record again and moves its leaderboard row along. An
  // absent or unreadable record starts from null, and a null written to the last field left
  // removes the row.
  Json record;
  if (std::optional<std::string> text = RecordText(login)) {
    std::string error;
    if (!RealtimeDatabase::ParseOutsideJson(*text, record, error)) record = Json();
  }
  Json* node = &record;
  for (size_t i = 2; i < path.size(); ++i) {
    if (!node->is_object()) *node = Json::object();  // a value on the way becomes a parent
    node = &(*node)[path[i]];
  }
  *node = std::move(value);
  if (!PutRecord(login, std::move(record), &why)) return false;
  WarnBroken(why.empty() ? 0 : 1, "\"" + RealtimeDatabase::ShownName(login) + "\": " + why);
  return true;
}

// One line however many records one write brings.
void LocalRealtimeDatabase::WarnBroken(size_t count, const std::string& first) {
  if (count == 0) return;
  Debug::LogWarning("Realtime database: " + std::to_string(count) + " score record" +
                    (count == 1 ? " is" : "s are") + " kept but not on the leaderboard (" + first + ")");
}

// The rows shown carry the latest checked record, while bestLevel is the highest ever: a login
// that wrote 9 and then 4 has passedLVLs 4 but is ranked at 9.
Leaderboard LocalRealtimeDatabase::QueryLeaderboard(int count, const std::string& ownLogin) const {
  Leaderboard board;
  auto row = [](const Statement& s, int64_t rank) {
    LeaderboardRow out;
    out.rank = rank;
    out.login = s.Text(0);
    out.userName = s.Text(1);
    out.steps = s.Int(2);
    out.passedLVLs = s.Int(3);
    out.bestLevel = s.Int(4);
    return out;
  };
  const std::string columns = "SELECT login, name, steps, passed, best FROM " + scores_;
  Statement top(db_, columns + " WHERE name IS NOT NULL ORDER BY best DESC, steps ASC, login ASC LIMIT ?1");
  // A negative LIMIT means no limit in SQLite, so a negative count is raised to 0 and gives no
  // rows.
  top.Bind(1, std::max(0, count));
  while (top.Row()) board.top.push_back(row(top, static_cast<int64_t>(board.top.size()) + 1));

  Statement total(db_, "SELECT coalesce(sum(players), 0) FROM " + levels_);
  if (total.Row()) board.total = total.Int(0);

  if (ownLogin.empty()) return board;
  // A player already among the top rows has a rank, which saves the queries below. When the login
  // is unknown or its record is not listed, own stays unset.
  for (const LeaderboardRow& line : board.top) {
    if (line.login == ownLogin) {
      board.own = line;
      return board;
    }
  }
  Statement own(db_, columns + " WHERE login = ?1 AND name IS NOT NULL");
  own.Bind(1, ownLogin);
  if (!own.Row()) return board;
  LeaderboardRow mine = row(own, 0);
  // Rows ahead: a better level, or the same level with fewer steps, or the same steps and an earlier login.
  Statement better(db_, "SELECT coalesce(sum(players), 0) FROM " + levels_ + " WHERE best > ?1");
  better.Bind(1, mine.bestLevel);
  // The pair comparison goes by steps first and by login only on a tie, the same order as the
  // index.
  Statement level(db_, "SELECT count(*) FROM " + scores_ +
                           " WHERE name IS NOT NULL AND best = ?1 AND (steps, login) < (?2, ?3)");
  level.Bind(1, mine.bestLevel).Bind(2, mine.steps).Bind(3, mine.login);
  // Rank is one more than the rows ahead. For a player at level 10 with 3 players at level 12, 4
  // at 11 and 2 ahead within level 10, it is 1 + 7 + 2 = 10.
  mine.rank = 1 + (better.Row() ? better.Int(0) : 0) + (level.Row() ? level.Int(0) : 0);
  board.own = std::move(mine);
  return board;
}

// ---- Reads, writes and listeners ----

std::shared_ptr<DatabaseRead> LocalRealtimeDatabase::Read(const DatabasePath& path) {
  auto read = std::make_shared<DatabaseRead>();
  reads_.push_back({read, path, Time::frameCount()});
  return read;
}

std::shared_ptr<LeaderboardRead> LocalRealtimeDatabase::ReadLeaderboard(int count,
                                                                        const std::string& ownLogin) {
  auto read = std::make_shared<LeaderboardRead>();
  boards_.push_back({read, count, ownLogin, Time::frameCount()});
  return read;
}

// Returns a copy, null when nothing is there. Without a database only tree_ can answer.
Json LocalRealtimeDatabase::Get(const DatabasePath& path) const {
  if (!db_) {
    const Json* node = Find(tree_, path);
    return node ? *node : Json();
  }
  if (path.empty()) {
    Json whole = tree_;
    if (!whole.contains(SCORES_KEY)) {
      Json scores = ScoresValue();
      if (!scores.is_null()) whole[SCORES_KEY] = std::move(scores);
    }
    return whole;
  }
  // A plain value stored under the score key lives in tree_ and takes the place of the table.
  // Otherwise a path below that key reads a single row and not the whole table.
  if (path.front() != SCORES_KEY || tree_.contains(SCORES_KEY)) {
    const Json* node = Find(tree_, path);
    return node ? *node : Json();
  }
  if (path.size() == 1) return ScoresValue();
  std::optional<std::string> text = RecordText(path[1]);
  if (!text) return Json();
  Json record;
  std::string error;
  if (!RealtimeDatabase::ParseOutsideJson(*text, record, error)) return Json();
  // The search starts at index 2 because the first two keys, the table and the login, have already
  // led to this record. For a path of just those two it returns the record itself.
  const Json* node = Find(record, path, 2);
  return node ? *node : Json();
}

// Answers at once from local data, so the timeout is not used. An absent value is a success with a
// null snapshot; only an unusable path fails.
bool LocalRealtimeDatabase::ReadNow(const DatabasePath& path, double, DataSnapshot& out, std::string& error) {
  if (!RealtimeDatabase::IsValidPath(path)) {
    error = "\"" + RealtimeDatabase::PathText(path) + "\" is not a usable path";
    return false;
  }
  out = DataSnapshot(Get(path));
  return true;
}

bool LocalRealtimeDatabase::Set(const DatabasePath& path, const std::string& json, std::string& error) {
  if (!RealtimeDatabase::IsValidPath(path)) {
    error = "\"" + RealtimeDatabase::PathText(path) + "\" is not a usable path";
    return false;
  }
  Json value;
  if (!RealtimeDatabase::ParseOutsideJson(json, value, error)) return false;
  if (path.empty() && !value.is_object() && !value.is_null()) {
    error = "the root holds only an object";
    return false;
  }
  // At the root the keys come from the JSON and not from the path, so the path check has not seen
  // them. Load would skip a row under an unusable key.
  if (path.empty()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!RealtimeDatabase::IsValidKey(it.key())) {
        error = "\"" + it.key() + "\" is not a usable key";
        return false;
      }
    }
  }
  const bool scores = path.empty() || path.front() == SCORES_KEY;
  // A write touching the score table is one transaction: a record and its place on the leaderboard
  // change together or not at all.
  if (scores && !Exec("BEGIN IMMEDIATE")) {
    error = "cannot write the score table: " + std::string(db_ ? sqlite3_errmsg(db_) : "no database");
    return false;
  }
  bool ok = true;
  if (path.empty()) {
    // Old and new keys are both stored, so that dropped ones lose their rows. Replacing {a, b}
    // with {b, c} deletes a and writes b and c; b comes up twice, which only repeats the write.
    std::vector<std::string> keys;
    for (auto it = tree_.begin(); it != tree_.end(); ++it) keys.push_back(it.key());
    Json rest = value.is_null() ? Json::object() : value;
    Json table;
    if (auto it = rest.find(SCORES_KEY); it != rest.end()) {
      table = std::move(*it);
      rest.erase(it);
    }
    for (auto it = rest.begin(); it != rest.end(); ++it) keys.push_back(it.key());
    tree_ = std::move(rest);
    Prune(tree_);
    for (const std::string& key : keys) Store(key);
    ok = WriteUnderScores({SCORES_KEY}, std::move(table));
  } else if (scores) {
    ok = WriteUnderScores(path, std::move(value));
  } else {
    Json* node = &tree_;
    for (const std::string& key : path) {
      if (!node->is_object()) *node = Json::object();  // a value on the way becomes a parent
      node = &(*node)[key];
    }
    *node = std::move(value);
    // A null just written disappears here together with any parents it leaves empty. Storing the
    // first key is enough, since everything below it is in that one row.
    Prune(tree_);
    Store(path.front());
  }
  if (scores) {
    if (ok && Exec("COMMIT")) {
      // written
    } else {
      // The message is read before the rollback, which would replace it with its own result.
      error = "cannot write the score table: " + std::string(sqlite3_errmsg(db_));
      Exec("ROLLBACK");
      ok = false;
    }
  }
  if (ok) MarkDirty(path);
  return ok;
}

void LocalRealtimeDatabase::SetRawJson(const DatabasePath& path, const std::string& json) {
  std::string error;
  if (!Set(path, json, error)) Debug::LogError("Realtime database: nothing written: " + error);
}

// A write concerns listeners above it and below it. Writing scores/p1 marks those on the root, on
// scores and on scores/p1/steps, but not one on scores/p2.
void LocalRealtimeDatabase::MarkDirty(const DatabasePath& path) {
  for (Listener& listener : listeners_) {
    if (IsPrefix(path, listener.path) || IsPrefix(listener.path, path)) {
      // The frame is that of the first unreported change. Were it renewed by each write, a value
      // written every frame would never be old enough for Poll to report.
      if (!listener.dirty) listener.frame = Time::frameCount();
      listener.dirty = true;
    }
  }
}

ListenerId LocalRealtimeDatabase::AddValueListener(const DatabasePath& path, ValueListener listener) {
  // Shared by all instances, so ids are unique across them and start at 1. The counter has no
  // lock.
  static ListenerId serial = 0;
  Listener entry;
  entry.id = ++serial;
  entry.path = path;
  entry.callback = std::move(listener);
  // A new listener starts out dirty, so a later Poll calls it once with the current value even if
  // nothing is written.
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
    // The value is looked up now and not when Read was called, so writes made in between are seen.
    pending.read->Complete(DataSnapshot(Get(pending.path)));
  }
  std::vector<PendingBoard> boards;
  for (auto it = boards_.begin(); it != boards_.end();) {
    if (it->frame < now) {
      boards.push_back(std::move(*it));
      it = boards_.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingBoard& pending : boards) {
    if (!db_) {
      pending.read->Fail();
      continue;
    }
    pending.read->Complete(QueryLeaderboard(pending.count, pending.ownLogin));
  }

  // Ids are kept instead of pointers or iterators, because a callback may add or remove listeners
  // and so move the vector's elements.
  std::vector<ListenerId> ids;
  for (const Listener& listener : listeners_) {
    if (listener.dirty && listener.frame < now) ids.push_back(listener.id);
  }
  for (ListenerId id : ids) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;  // removed by an earlier listener
    // Cleared before the callback runs, so a write made inside it marks the listener again for a
    // later frame.
    it->dirty = false;
    DataSnapshot snapshot(Get(it->path));
    // Writes that leave the value as it was are not reported. The told flag lets the first call
    // through even when the value is null and equals the untouched snapshot in last.
    if (it->told && snapshot == it->last) continue;
    it->told = true;
    it->last = snapshot;
    ValueListener callback = it->callback;  // the listener may remove itself
    // The entry is up to date before this call and is not used after it, since the callback may
    // have made the iterator invalid.
    callback(snapshot);
  }
}

}  // namespace engine
