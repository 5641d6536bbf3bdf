/*
 * Exercises a key-value preferences store kept in SQLite, both directly and through the static
 * PlayerPrefs front that forwards to a current store. A fixture gives each test its own temporary
 * folder and log capture; tests then write through one store, close or kill it, and judge the
 * result through a second store, a separate SQLite connection or the raw bytes on disk. Store
 * lifetime matters throughout, because closing a store, saving it and ending a batch are the
 * moments when data moves. Tests that need a crash, missing permissions or a full disk fork a
 * child and pass the verdict back as an exit status or a signal. The parent's own checks then run
 * on what the child left behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/PrefsDump.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PreferencesStore;

// Binary mode keeps each byte as it is on disk, which the before-and-after comparisons need. A
// file that cannot be opened reads as an empty string, so callers that must tell missing from
// empty check existence or emptiness themselves.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream closes when the function returns, so the bytes are with
// the file system before the caller opens a store on the path.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A count of zero or less gives an empty string. Sizes in the tests are the text length times the
// count: Repeat("long ", 20000) is 100000 bytes.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Runs SQL straight on a file, bypassing the store, to build files of other shapes.
void RawExec(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // The ASSERT macros return from this helper only, not from the test that called it, and they
  // need a function returning void.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Closing here finishes with the file before the test reads its bytes or opens a store on it.
  sqlite3_close(db);
}

// A fresh temporary folder and a log capture for each test.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable string,
    // and the same string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "velmora-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Only the path is built here. The file does not exist until a test or a store creates it, so
    // tests can begin from a missing file.
    file = (dir / "prefs.db").string();
    engine::Debug::AddSink(&log);
  }
  void TearDown() override {
    // The sink is registered by address and is a member of the fixture, so it must be unregistered
    // before the fixture is destroyed; otherwise later log calls would reach a dead object.
    engine::Debug::RemoveSink(&log);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    fs::remove_all(dir, ec);
  }

  // Looks at the captured lines since the last Clear. Warnings do not count, so a test that
  // expects a warning can still claim that there was no error.
  bool LoggedError() const {
    for (const auto& line : log.Lines()) {
      if (line.first == LogLevel::Error) return true;
    }
    return false;
  }

  fs::path dir;
  std::string file;
  engine::MemoryLogSink log;
};

// The behaviour every store shares, checked on an in-memory and on a file store.
class PrefsStoreKinds : public PrefsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter picks the kind: true opens the fixture's file, false makes an in-memory store.
  // Each call creates a new store, so a test body calls it once and keeps the result.
  std::unique_ptr<PreferencesStore> Make() {
    return GetParam() ? PreferencesStore::Open(file) : PreferencesStore::InMemory();
  }
};

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsStoreKinds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The names become the suffix of the test name, as in
                           // EachTypeOfAKeyIsItsOwnSlot/File. gtest requires them to be unique and
                           // made of letters, digits and underscores.
                           return info.param ? std::string("File") : std::string("Memory");
                         });

// A slot is identified by key and type together, so "money" can hold an int 7 and a float 2.5 at
// once, and neither write converts or replaces the other.
TEST_P(PrefsStoreKinds, EachTypeOfAKeyIsItsOwnSlot) {
  auto store = Make();
  store->SetInt("money", 7);
  store->SetFloat("money", 2.5f);
  store->SetFloat("Sounds", 0.0f);
  store->SetInt("Sounds", 1);

  EXPECT_EQ(store->GetInt("money"), 7);
  EXPECT_EQ(store->GetFloat("money"), 2.5f);
  EXPECT_EQ(store->GetString("money", "none"), "none");
  // The stored value is 0 and the default is -80, so a store that mistook zero for an absent slot
  // would fail here.
  EXPECT_EQ(store->GetFloat("Sounds", -80.0f), 0.0f);
  EXPECT_EQ(store->GetInt("Sounds"), 1);

  // Overwriting one slot leaves the others alone.
  store->SetInt("money", 12);
  store->SetFloat("Sounds", -80.0f);
  EXPECT_EQ(store->GetInt("money"), 12);
  EXPECT_EQ(store->GetFloat("money"), 2.5f);
  EXPECT_EQ(store->GetInt("Sounds"), 1);
  EXPECT_EQ(store->GetFloat("Sounds"), -80.0f);

  // A float slot alone is enough for HasKey, and DeleteKey clears every slot.
  store->SetFloat("onlyFloat", 1.0f);
  EXPECT_TRUE(store->HasKey("onlyFloat"));
  // HasKey asks about the key in any type, while a getter looks at its own type only. That is why
  // the key exists and the int default still comes back.
  EXPECT_EQ(store->GetInt("onlyFloat", -1), -1);
  store->DeleteKey("money");
  EXPECT_FALSE(store->HasKey("money"));
  // The defaults differ from the values held before, 12 and 2.5, so a slot that outlived the
  // delete would show.
  EXPECT_EQ(store->GetInt("money", -1), -1);
  EXPECT_EQ(store->GetFloat("money", -1.0f), -1.0f);
  EXPECT_TRUE(store->HasKey("Sounds"));

  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("Sounds"));
  EXPECT_FALSE(store->HasKey("onlyFloat"));
  EXPECT_EQ(store->Dump().json, nlohmann::ordered_json::object());
  store->SetInt("afterClear", 3);  // still usable
  EXPECT_EQ(store->GetInt("afterClear"), 3);
  EXPECT_FALSE(LoggedError());
}

// Without an explicit default the getters give 0, 0.0 and an empty string. Asking with a default
// must not store it: after the two reads of "currentLVL" the key is still absent.
TEST_P(PrefsStoreKinds, AbsentSlotsGiveTheDefault) {
  auto store = Make();
  EXPECT_EQ(store->GetInt("currentLVL"), 0);
  EXPECT_EQ(store->GetInt("currentLVL", 1), 1);
  EXPECT_EQ(store->GetInt("last_prize_lvl_refs", -1), -1);
  EXPECT_EQ(store->GetFloat("money"), 0.0f);
  EXPECT_EQ(store->GetFloat("money", 3.5f), 3.5f);
  EXPECT_EQ(store->GetString("login"), "");
  EXPECT_EQ(store->GetString("login", "guest"), "guest");
  EXPECT_FALSE(store->HasKey("currentLVL"));

  // An empty string is a value, not an absence.
  store->SetString("login", "");
  EXPECT_TRUE(store->HasKey("login"));
  EXPECT_EQ(store->GetString("login", "guest"), "");
  store->DeleteKey("never-set");  // harmless
  EXPECT_FALSE(LoggedError());
}

TEST_P(PrefsStoreKinds, ValuesComeBackExactly) {
  auto store = Make();
  // These values break easily on a detour through text or a fixed number of decimals: 0.1 and 1/3
  // have no finite binary form, and the rest sit at the ends of the float range. The comparison
  // below is exact equality for that reason.
  const std::vector<float> floats = {0.1f,
                                     -80.0f,
                                     1.0f / 3.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  for (float value : floats) {
    // The same key is reused, so each pass also checks that overwriting leaves nothing of the
    // value before it.
    store->SetFloat("f", value);
    EXPECT_EQ(store->GetFloat("f"), value) << value;
  }
  store->SetFloat("f", -0.0f);
  // -0.0 equals 0.0 under ==, so only the sign bit can show that it survived. The default 1.0 has
  // a clear sign bit, so a lost slot fails as well.
  EXPECT_TRUE(std::signbit(store->GetFloat("f", 1.0f)));
  // NaN is unequal to itself, hence isnan instead of a comparison. SQLite turns a NaN bound as a
  // double into NULL, which makes this the float most likely to get lost. The default 1.0 would
  // expose a slot taken for absent.
  store->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(store->GetFloat("f", 1.0f)));

  for (int value : {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    store->SetInt("i", value);
    EXPECT_EQ(store->GetInt("i"), value);
  }

  // The explicit length 10 counts three letters, the NUL and six letters; without it the string
  // would end at the NUL. The other entries cover quotes in JSON text, multi-byte UTF-8 and a
  // value of 100000 bytes.
  const std::vector<std::string> strings = {"{\"purchasedRacesIndexes\":[0,2]}",
                                            std::string("nul\0inside", 10), "Zelle \xC3\xBC \xE2\x9C\x93",
                                            Repeat("long ", 20000)};
  for (const std::string& value : strings) {
    store->SetString("s", value);
    EXPECT_EQ(store->GetString("s"), value);
  }
  EXPECT_FALSE(LoggedError());
}

TEST_P(PrefsStoreKinds, KeysAreStoredLiterally) {
  auto store = Make();
  // Each key would go wrong under a particular shortcut: quotes if keys were pasted into the SQL
  // text, % and _ if they were matched with LIKE, the two spellings of pasedLVL1 if case were
  // ignored, and the last one if keys ended at a NUL.
  const std::vector<std::string> keys = {
      "it's",      "\"quoted\"", "x'); DROP TABLE prefs; --", "' OR '1'='1", "%", "_", "pasedLVL1",
      "PASEDLVL1", "",           std::string("a\0b", 3)};
  // All ten keys are written, with the values 100 to 109, before the first is read. Two keys
  // sharing a row would then show up as an earlier key holding a later value.
  for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 100) << "key #" << i;
  }
  EXPECT_FALSE(store->HasKey("a"));         // no truncation at the NUL
  EXPECT_FALSE(store->HasKey("pasedLVL"));  // no prefix or wildcard match
  EXPECT_EQ(store->Dump().json.size(), keys.size());

  // Taken as a pattern, % would match every key. One row fewer in the dump, nine instead of ten,
  // shows that just the literal key went.
  store->DeleteKey("%");
  EXPECT_FALSE(store->HasKey("%"));
  EXPECT_TRUE(store->HasKey("_"));
  EXPECT_EQ(store->Dump().json.size(), keys.size() - 1);
  EXPECT_FALSE(LoggedError());
}

TEST_P(PrefsStoreKinds, DumpListsSortedKeysWithTheirTypes) {
  auto store = Make();
  store->SetString("login", "ann");
  store->SetInt("money", 1);
  store->SetFloat("money", 0.0f);
  store->SetString("money", "x");
  store->SetInt("Sounds", 1);
  store->SetFloat("Sounds", -80.0f);
  store->SetInt("BottleAmount", 2);

  // Comparing the serialized text pins the order of keys and the number format too. Keys sort by
  // byte value, so the capitals of "BottleAmount" and "Sounds" come before "login", although
  // "login" was set first. Floats keep a decimal point, which tells 0.0 from the int 0 for a
  // reader of the dump.
  EXPECT_EQ(store->Dump().json.dump(),
            R"({"BottleAmount":{"int":2},"Sounds":{"int":1,"float":-80.0},"login":{"string":"ann"},)"
            R"("money":{"int":1,"float":0.0,"string":"x"}})");
}

TEST_F(PrefsTest, FileStoreKeepsValuesAcrossReopen) {
  {
    // The inner scope closes this store before the second one opens the file, so the values read
    // below can come only from disk. The deleted key checks that a removal persists just as a
    // write does.
    auto store = PreferencesStore::Open(file);
    EXPECT_EQ(store->Path(), file);
    EXPECT_FALSE(store->IsInMemory());
    store->SetInt("currentLVL", 14);
    store->SetFloat("money", 250.75f);
    store->SetInt("money", 40);
    store->SetString("PurchasedRaces", "{\"purchasedRacesIndexes\":[1]}");
    store->SetInt("gone", 1);
    store->DeleteKey("gone");
  }
  auto store = PreferencesStore::Open(file);
  EXPECT_EQ(store->GetInt("currentLVL"), 14);
  EXPECT_EQ(store->GetFloat("money"), 250.75f);
  EXPECT_EQ(store->GetInt("money"), 40);
  EXPECT_EQ(store->GetString("PurchasedRaces"), "{\"purchasedRacesIndexes\":[1]}");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_FALSE(LoggedError());
}

TEST_F(PrefsTest, SaveWritesEverythingIntoTheDatabaseFile) {
  // The store stays open during the copy on purpose. Closing it could move journal content into
  // the main file and hide a Save that had not done so.
  auto store = PreferencesStore::Open(file);
  store->SetInt("currentLVL", 9);
  store->SetString("login", "ann");
  store->Save();

  // The main file alone, without any journal beside it, must hold the values.
  const fs::path copy = dir / "copy.db";
  // Only the main file is copied, so a value still sitting in the "-wal" file beside it would be
  // missing from the copy.
  fs::copy_file(file, copy);
  auto fromCopy = PreferencesStore::Open(copy.string());
  EXPECT_EQ(fromCopy->GetInt("currentLVL"), 9);
  EXPECT_EQ(fromCopy->GetString("login"), "ann");
  EXPECT_FALSE(LoggedError());
}

// Runs `work` in a child and kills it with SIGKILL once the work is done, while it still holds the store.
void KillAfter(const std::function<void()>& work) {
  // The pipe tells the parent when the work is done, so the kill cannot come too early and no
  // sleep is needed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    work();
    const char done = 1;
    // _exit leaves without running destructors or exit handlers, so even on this path the child
    // does not close the store. The parent then sees an exit status instead of a signal, and its
    // check fails.
    if (write(ready[1], &done, 1) != 1) _exit(2);
    for (;;) pause();  // killed here, never saved
  }
  // The parent must drop its own copy of the write end. If the child dies before writing, the read
  // below then gets end of file and returns 0, failing the assertion; with the end still open it
  // would block for good.
  close(ready[1]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  // Waiting reaps the child and guarantees that it is gone, along with its file locks, before the
  // caller opens the same file.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(PrefsTest, SetSurvivesSigkillRightAfterIt) {
  // The store stays open in the child until the kill.
  KillAfter([this] {
    // release() gives up ownership, so the end of the lambda runs no destructor. A store closed in
    // the normal way would prove nothing about a crash.
    auto* store = PreferencesStore::Open(file).release();
    store->SetInt("currentLVL", 42);
    store->SetFloat("money", 12.5f);
    store->SetString("login", "kim");
  });

  // No Save was called, so each value must have been committed by its own set. SIGKILL discards
  // the process's memory but not what the kernel already took over, so this covers a crash of the
  // program, not a loss of power.
  auto store = PreferencesStore::Open(file);
  EXPECT_EQ(store->GetInt("currentLVL"), 42);
  EXPECT_EQ(store->GetFloat("money"), 12.5f);
  EXPECT_EQ(store->GetString("login"), "kim");
  EXPECT_FALSE(LoggedError());
}

// Reads a key's int slot with a connection of its own, which sees only committed writes.
bool CommittedInt(const std::string& path, const std::string& key, int* value) {
  // Returns false when the file cannot be opened or there is no such row, and then leaves *value
  // as it was. Callers therefore check the result before they trust the number.
  sqlite3* db = nullptr;
  bool found = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    // Type 0 is the int slot, so a float or string under the same key is not found. The query
    // relies on the table layout directly and has to change together with it.
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND type = 0", -1, &statement, nullptr);
    // The length -1 reads the key up to its first NUL, so this helper does not suit keys with a
    // NUL inside. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      found = true;
      *value = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  // SQLite usually hands out a handle even when opening fails, and that handle needs closing too,
  // so the call stands outside the success branch.
  sqlite3_close(db);
  return found;
}

TEST_F(PrefsTest, ABatchCommitsOnceAtItsOutermostEnd) {
  auto store = PreferencesStore::Open(file);
  // This write happens before any batch and is committed at once. It gives the outside connection
  // an old value, 4, to see while the batch holds 5.
  store->SetInt("currentLVL", 4);
  int value = 0;
  {
    PreferencesStore::Batch outer(*store);
    store->SetInt("money", 30);
    {
      // Batches nest. The end of the inner one must not commit, or the checks below would find 5
      // in the file instead of 4.
      PreferencesStore::Batch inner(*store);
      store->SetInt("currentLVL", 5);
      store->DeleteKey("stepsOnLVL4");
    }
    EXPECT_TRUE(store->InBatch());
    store->SetInt("pasedLVL4", 1);
    store->Save();                              // waits for the commit
    EXPECT_EQ(store->GetInt("currentLVL"), 5);  // the batch reads its own writes
    // Two views of one key at the same moment: the store answers 5 from its open transaction, the
    // separate connection still reads 4. The keys new in this batch are not visible to it at all.
    EXPECT_TRUE(CommittedInt(file, "currentLVL", &value));
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(CommittedInt(file, "money", &value));
    EXPECT_FALSE(CommittedInt(file, "pasedLVL4", &value));
  }
  EXPECT_FALSE(store->InBatch());
  // After the outer scope ends, all three writes are visible together, including the one made
  // inside the inner batch.
  for (const auto& [key, expected] :
       {std::pair<const char*, int>{"currentLVL", 5}, {"money", 30}, {"pasedLVL4", 1}}) {
    EXPECT_TRUE(CommittedInt(file, key, &value)) << key;
    EXPECT_EQ(value, expected) << key;
  }
  EXPECT_TRUE(store->EndBatch());  // an end without a batch changes nothing
  EXPECT_FALSE(LoggedError());
}

TEST_F(PrefsTest, AKillInsideABatchKeepsNoneOfItAndAfterItAll) {
  for (const bool killInside : {true, false}) {
    SCOPED_TRACE(killInside ? "killed inside the batch" : "killed after the batch");
    // The killed child of the first round cannot tidy up, so the database and its side files are
    // removed by hand. A leftover WAL could otherwise bring the first round's state into the
    // second.
    fs::remove(file);
    fs::remove(file + "-wal");
    fs::remove(file + "-shm");
    // The temporary store closes at the end of this statement, before the fork. An SQLite
    // connection must not be carried across a fork.
    PreferencesStore::Open(file)->SetInt("currentLVL", 7);
    KillAfter([&] {
      auto* store = PreferencesStore::Open(file).release();  // open until the kill
      // The batch lives on the heap so that leaving the lambda does not end it. Only the explicit
      // delete does, which is what separates the two rounds.
      auto* batch = new PreferencesStore::Batch(*store);
      store->SetInt("money", 70);
      store->SetInt("currentLVL", 8);
      store->SetInt("pasedLVL7", 1);
      if (!killInside) delete batch;
    });

    auto store = PreferencesStore::Open(file);
    // A kill inside the batch brings back 7 and neither new key; a kill after it gives 8 and both.
    // A mixture would mean that the batch had been stored in part.
    EXPECT_EQ(store->GetInt("currentLVL"), killInside ? 7 : 8);
    EXPECT_EQ(store->HasKey("money"), !killInside);
    EXPECT_EQ(store->HasKey("pasedLVL7"), !killInside);
  }
  EXPECT_FALSE(LoggedError());
}

TEST_F(PrefsTest, APlayerPrefsBatchEndsOnlyOnTheStoreItOpenedOn) {
  engine::PlayerPrefs::Use(PreferencesStore::Open(file));
  {
    // Opens on the file store. The nested batch further down ends first and must leave this one
    // open.
    engine::PlayerPrefs::Batch batch;
    engine::PlayerPrefs::SetInt("money", 12);
    {
      engine::PlayerPrefs::Batch nested;
      engine::PlayerPrefs::SetInt("BottleAmount", 2);
    }
    EXPECT_TRUE(engine::PlayerPrefs::Store().InBatch());
    engine::PlayerPrefs::Use(PreferencesStore::InMemory());  // closing commits what the batch wrote
    // The replacement store gets a batch of its own while the old Batch object is still in scope.
    // When that object is destroyed at the brace it must recognise that its store is gone; ending
    // the batch of whichever store is current would close this one.
    engine::PlayerPrefs::Store().BeginBatch();
  }
  EXPECT_TRUE(engine::PlayerPrefs::Store().InBatch());  // the new store's own batch is left alone
  EXPECT_TRUE(engine::PlayerPrefs::Store().EndBatch());
  engine::PlayerPrefs::Use(nullptr);
  auto reopened = PreferencesStore::Open(file);
  EXPECT_EQ(reopened->GetInt("money"), 12);
  EXPECT_EQ(reopened->GetInt("BottleAmount"), 2);
  // Replacing a store in mid-batch keeps its writes, 12 and 2, but leaves a warning in the log.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "closed inside a batch"));
}

struct BadFile {
  // Serves as both the trace label and the file name, so it has to be unique among the cases.
  const char* name;
  std::function<void(const fs::path&)> make;
};

TEST_F(PrefsTest, InvalidFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::vector<BadFile> cases = {
      {"text", [](const fs::path& p) { WriteBytes(p, Repeat("this is not a database ", 400)); }},
      {"binary",
       [](const fs::path& p) {
         std::string bytes;
         // Yields 7, 138, 13 and so on. Since 131 is odd, each run of 256 bytes contains every
         // byte value once, NUL included, and the file is the same on each run.
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
         WriteBytes(p, bytes);
       }},
      {"damaged header",
       [](const fs::path& p) {
         RawExec(p, "CREATE TABLE prefs(key TEXT, type INTEGER, value, PRIMARY KEY(key, type))");
         std::string bytes = ReadBytes(p);
         // An SQLite file begins with a 100-byte header whose first 16 bytes are the magic string.
         // Those stay, so the file still passes for SQLite at first sight while the rest of its
         // header is nonsense.
         for (size_t i = 16; i < 100; ++i) bytes[i] = '\xff';
         WriteBytes(p, bytes);
       }},
      {"truncated",
       [](const fs::path& p) {
         {
           auto store = PreferencesStore::Open(p.string());
           for (int i = 0; i < 2000; ++i)
             store->SetString("stepsOnLVL" + std::to_string(i), Repeat("x", 100));
           // Puts all rows into the main file before the cut. The 2000 values of 100 bytes come to
           // at least 200000 bytes, so a quarter of the file leaves a valid start with most pages
           // gone.
           store->Save();
         }
         fs::resize_file(p, fs::file_size(p) / 4);
       }},
      {"damaged page",
       [](const fs::path& p) {
         {
           auto store = PreferencesStore::Open(p.string());
           for (int i = 0; i < 2000; ++i)
             store->SetString("stepsOnLVL" + std::to_string(i), Repeat("x", 100));
           store->Save();
         }
         std::string bytes = ReadBytes(p);
         // The header and the first pages stay intact, so the damage is out of reach of a check
         // that reads only the start of the file.
         for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i) bytes[i] = 'Z';
         WriteBytes(p, bytes);
       }},
      {"other columns", [](const fs::path& p) { RawExec(p, "CREATE TABLE prefs(k TEXT PRIMARY KEY, v)"); }},
      {"other key",
       [](const fs::path& p) {
         // With the key alone as primary key, a second type under the same key could not have its
         // own row, although the column names look right.
         RawExec(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value)");
       }},
      {"a view", [](const fs::path& p) { RawExec(p, "CREATE VIEW prefs AS SELECT 1 AS key"); }},
      // SQLite would add its table to another program's database, and take a short file for an empty one.
      {"a foreign database",
       [](const fs::path& p) {
         RawExec(p, "CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('kept')");
       }},
      {"one byte", [](const fs::path& p) { WriteBytes(p, "x"); }},
      {"a short text", [](const fs::path& p) { WriteBytes(p, "currentLVL=12\n"); }},
      {"an SQLite header alone",
       [](const fs::path& p) { WriteBytes(p, std::string("SQLite format 3", 16)); }},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    const fs::path path = dir / (std::string(bad.name) + ".db");
    bad.make(path);
    // Taken before the store touches the file, so the comparison below proves that the moved file
    // is the untouched original.
    const std::string bytes = ReadBytes(path);
    log.Clear();

    auto store = PreferencesStore::Open(path.string());

    const std::string aside = path.string() + ".corrupt-1";
    // A missing file would read as empty, so existence is asserted before the contents are
    // compared.
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadBytes(aside), bytes);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, LogLevel::Error);
    // The trailing space matters. The new name starts with the old path, so searching for the bare
    // path would succeed even if the message named only the moved file.
    EXPECT_NE(log.Lines()[0].second.find(path.string() + " "), std::string::npos) << log.Lines()[0].second;
    EXPECT_NE(log.Lines()[0].second.find(aside), std::string::npos) << log.Lines()[0].second;

    EXPECT_EQ(store->Path(), path.string());
    EXPECT_EQ(store->Dump().json, nlohmann::ordered_json::object());
    // The replacement has to be a real file store at the old path: the value is written, the store
    // closed, and a new one must read it back. The unchanged line count shows that this second
    // opening found nothing wrong.
    store->SetInt("currentLVL", 3);
    store.reset();
    EXPECT_EQ(PreferencesStore::Open(path.string())->GetInt("currentLVL"), 3);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST_F(PrefsTest, JournalBesideAnInvalidFileMovesWithIt) {
  // A crash-time image whose last set lives only in the WAL; then the main file is overwritten. SQLite
  // would drop a WAL lying beside a new empty database, and that WAL is part of what the player had.
  const fs::path image = dir / "image.db";
  {
    auto store = PreferencesStore::Open(file);
    store->SetInt("currentLVL", 29);
    store->Save();
    // Set after Save, so 30 is in the WAL while the main file holds 29. Both files are copied with
    // the store still open, since closing the last connection normally folds the WAL into the main
    // file and deletes it.
    store->SetInt("currentLVL", 30);
    fs::copy_file(file, image);
    fs::copy_file(file + "-wal", image.string() + "-wal");
  }
  const std::string wal = ReadBytes(image.string() + "-wal");
  // Guards the test itself: with no WAL content, the comparison below would match two empty
  // strings and prove nothing.
  ASSERT_FALSE(wal.empty());
  WriteBytes(image, Repeat("this is not a database ", 100));

  auto store = PreferencesStore::Open(image.string());

  EXPECT_EQ(ReadBytes(image.string() + ".corrupt-1"), Repeat("this is not a database ", 100));
  // SQLite finds a WAL by adding "-wal" to the database name. Moving the pair as ".corrupt-1" and
  // ".corrupt-1-wal" keeps them together under that rule.
  EXPECT_EQ(ReadBytes(image.string() + ".corrupt-1-wal"), wal);
  EXPECT_EQ(store->Dump().json, nlohmann::ordered_json::object());
}

TEST_F(PrefsTest, MovedAsideFileTakesTheFirstFreeNumber) {
  // Numbers 1 and 3 are taken, so the gap at 2 is used, not the highest number plus one. The files
  // already there must keep their contents.
  WriteBytes(file + ".corrupt-1", "older");
  WriteBytes(file + ".corrupt-3", "oldest");
  WriteBytes(file, Repeat("this is not a database ", 100));

  auto store = PreferencesStore::Open(file);

  EXPECT_EQ(ReadBytes(file + ".corrupt-1"), "older");
  EXPECT_EQ(ReadBytes(file + ".corrupt-2"), Repeat("this is not a database ", 100));
  EXPECT_EQ(ReadBytes(file + ".corrupt-3"), "oldest");
  EXPECT_TRUE(log.Contains(LogLevel::Error, file + ".corrupt-2"));
}

TEST_F(PrefsTest, EmptyOrMissingFileBecomesANewStore) {
  // A file of zero bytes is a valid empty database to SQLite, so it is neither an error nor a
  // reason to move anything, unlike the one-byte file among the invalid cases.
  WriteBytes(file, "");
  const std::string missing = (dir / "missing.db").string();
  for (const std::string& path : {file, missing}) {
    auto store = PreferencesStore::Open(path);
    EXPECT_EQ(store->Path(), path);
    store->SetInt("vibrate", 1);
    store.reset();
    EXPECT_EQ(PreferencesStore::Open(path)->GetInt("vibrate"), 1);
  }
  EXPECT_FALSE(LoggedError());
  EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
  // A store that also holds other tables is still a store: nothing is moved.
  const fs::path shared = dir / "shared.db";
  // This layout has the columns and the two-part key of a store, so the extra table does not make
  // it foreign. The invalid cases differ in having no fitting prefs table at all.
  RawExec(shared,
          "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value, PRIMARY KEY(key, type)) "
          "WITHOUT ROWID; CREATE TABLE scores(name TEXT)");
  PreferencesStore::Open(shared.string())->SetInt("vibrate", 0);
  EXPECT_FALSE(fs::exists(shared.string() + ".corrupt-1"));
  EXPECT_FALSE(LoggedError());
}

TEST_F(PrefsTest, UnusablePathFallsBackToMemoryWithAnError) {
  // The first path fails because its parent folder is missing, the second because it is itself a
  // folder. In both cases the caller still gets a working store, not a null pointer.
  for (const std::string& path : {(dir / "no-such-folder" / "prefs.db").string(), dir.string()}) {
    SCOPED_TRACE(path);
    log.Clear();
    auto store = PreferencesStore::Open(path);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_EQ(store->Path(), ":memory:");
    store->SetInt("currentLVL", 2);
    EXPECT_EQ(store->GetInt("currentLVL"), 2);
  }
  EXPECT_TRUE(fs::is_directory(dir));  // a folder is never moved aside
}

// Runs body in a child that may read `folder` and its files but write none of them: with the write
// permissions taken away, and as an unprivileged user when the tests run as root, who writes anywhere.
// Returns the child's exit code (the body's result), or -1 when it did not exit.
int WithoutWriteAccess(const fs::path& folder, const std::function<int()>& body) {
  // The names are collected first, because the permissions are changed and later restored from the
  // same list. Subfolders are not entered.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  for (const fs::path& f : files) fs::permissions(f, fs::perms(0444));
  // Read and search stay allowed, writing does not. Without write permission on the folder no file
  // can be created there, which also rules out new journal files.
  fs::permissions(folder, fs::perms(0555));
  const pid_t child = fork();
  if (child == 0) {
    // Root ignores permission bits, so the child has to drop its rights. The group goes first:
    // once the user id is unprivileged, setgid is no longer permitted. Exit code 100 marks a
    // failure to do so.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    // _exit keeps the child from returning into gtest, where it would run the fixture's teardown
    // on the folder it shares with the parent. Only the low eight bits of the result reach the
    // parent.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Restored before returning, so that the parent can open the file again and the teardown can
  // delete the folder.
  fs::permissions(folder, fs::perms(0755));
  for (const fs::path& f : files) fs::permissions(f, fs::perms(0644));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PrefsTest, AReadOnlyFilePlaysOnWithItsProgressSaysSoOnceAndNeverClaimsASave) {
  {
    auto store = PreferencesStore::Open(file);
    store->SetInt("currentLVL", 9);
    store->SetString("login", "ann");
    ASSERT_TRUE(store->Save());
  }
  const std::string before = ReadBytes(file);
  const int code = WithoutWriteAccess(dir, [this] {
    // Expectations that fail in a child do not reach the parent's test result, so each check sets
    // its own bit. The bits add up to at most 63, which cannot be confused with the 100 for failed
    // privileges.
    int c = 0;
    auto store = PreferencesStore::Open(file);
    if (!store->IsReadOnly() || store->IsInMemory() || store->Path() != file) c |= 1;
    if (store->Problem() != "the save file is read-only") c |= 2;
    if (store->GetInt("currentLVL") != 9 || store->GetString("login") != "ann") c |= 4;
    // The file cannot take this write, yet the player must be able to go on: the value has to be
    // readable for as long as this store lives.
    store->SetInt("currentLVL", 10);
    {
      PreferencesStore::Batch batch(*store);
      store->SetInt("pasedLVL9", 9);
    }
    if (store->GetInt("currentLVL") != 10 || !store->HasKey("pasedLVL9")) c |= 8;
    if (store->Save()) c |= 16;
    int errors = 0;
    // The comparison counts as 0 or 1. Opening, a plain set, a batch and a Save have all happened
    // by now, and together they may report one error, not one each.
    for (const auto& line : log.Lines()) errors += line.first == LogLevel::Error;
    if (errors != 1 || !log.Contains(LogLevel::Error, file + " is read-only")) c |= 32;
    if (c != 0) {
      for (const auto& line : log.Lines()) std::fprintf(stderr, "child log: %s\n", line.second.c_str());
    }
    return c;
  });
  EXPECT_EQ(code, 0) << "1 kind, 2 problem, 4 stored progress lost, 8 no play on, 16 claimed a save, "
                        "32 not said exactly once, 100 no unprivileged user";
  // Nothing of the session may reach the disk. The file is the same byte for byte, and a new store
  // reads 9 again, not 10.
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(PreferencesStore::Open(file)->GetInt("currentLVL"), 9);
}

TEST_F(PrefsTest, AnUnusablePathNamesTheReason) {
  WriteBytes(dir / "plain", "x");
  // Each pair holds a path and the exact reason expected for it. The third goes through an
  // ordinary file as if it were a folder, which needs another message than a folder that does not
  // exist.
  const std::pair<std::string, std::string> cases[] = {
      {(dir / "no-such-folder" / "prefs.db").string(),
       "the folder " + (dir / "no-such-folder").string() + " does not exist"},
      {dir.string(), "it is not a file"},
      {(dir / "plain" / "prefs.db").string(), (dir / "plain").string() + " is not a folder"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    log.Clear();
    auto store = PreferencesStore::Open(path);
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_EQ(store->OpenError(), reason);
    // The bare reason from OpenError is embedded in the sentence Problem gives and in the log
    // line, so rewording it changes all three.
    EXPECT_EQ(store->Problem(), "the save file cannot be used (" + reason + ")");
    EXPECT_TRUE(log.Contains(LogLevel::Error, path + " (" + reason + ")"));
    // A store that fell back to memory accepts values but must not report them as saved.
    EXPECT_FALSE(store->Save());
  }
  // A new file in a folder that takes none.
  const std::string fresh = (dir / "fresh.db").string();
  const int code = WithoutWriteAccess(dir, [&] {
    auto store = PreferencesStore::Open(fresh);
    const std::string expected = "cannot write in the folder " + dir.string() + ": Permission denied";
    // The object is checked inside the child because it exists only there; bit 1 stands for the
    // wrong kind of store, bit 2 for the wrong reason.
    return (store->IsInMemory() ? 0 : 1) | (store->OpenError() == expected ? 0 : 2);
  });
  EXPECT_EQ(code, 0) << "1 not in memory, 2 reason not named";
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(PrefsTest, FailedWriteIsLoggedAndKeepsTheOldValue) {
  {
    auto store = PreferencesStore::Open(file);
    store->SetString("login", "ann");
    store->Save();
  }
  // A child with a tiny file size limit stands in for a full disk.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the file size limit raises SIGXFSZ, which kills the process by default. When it
    // is ignored, the write fails with an error instead, as it would on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    // A capture of its own, so the checks below see only what was logged in the child after this
    // point.
    engine::MemoryLogSink childLog;
    engine::Debug::AddSink(&childLog);
    auto store = PreferencesStore::Open(file);
    // The limit is 64 KiB and the value written next is 1 MiB, so that write cannot fit, while the
    // small int later can. It is set after opening, so opening itself is not affected.
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    store->SetString("login", Repeat("x", 1024 * 1024));
    int code = 0;
    if (store->GetString("login") != "ann") code |= 1;
    if (!childLog.Contains(LogLevel::Error, "\"login\"")) code |= 2;
    if (!childLog.Contains(LogLevel::Error, file)) code |= 4;
    store->SetInt("small", 5);  // a write that fits still works
    if (store->GetInt("small") != 5) code |= 8;
    // A batch with a write that does not fit is stored not at all, whenever SQLite notices.
    store->BeginBatch();
    store->SetInt("before", 1);
    store->SetString("login", Repeat("y", 1024 * 1024));
    store->SetInt("after", 2);
    // EndBatch has to report the failure, since the caller cannot know which of the writes was too
    // large. The two small ints around it would fit on their own and must be dropped as well.
    if (store->EndBatch()) code |= 16;
    if (store->HasKey("before") || store->HasKey("after") || store->GetString("login") != "ann") code |= 32;
    // Leaves without the teardown, which would delete the folder the parent still needs.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1 old value lost, 2/4 error without key/path, 8 store broken, 16/32 batch half stored";
  EXPECT_EQ(PreferencesStore::Open(file)->GetString("login"), "ann");
}

TEST_F(PrefsTest, PlayerPrefsGoesToTheCurrentStore) {
  // PlayerPrefs holds its store statically, so one left by another test would otherwise still be
  // in place.
  engine::PlayerPrefs::Use(nullptr);
  engine::PlayerPrefs::SetInt("currentLVL", 5);  // an in-memory store appears on first use
  EXPECT_EQ(engine::PlayerPrefs::GetInt("currentLVL"), 5);

  engine::PlayerPrefs::Use(PreferencesStore::Open(file));
  // Use replaces the store and does not copy values over: the 5 went with the in-memory store.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("currentLVL"));
  engine::PlayerPrefs::SetInt("money", 7);
  engine::PlayerPrefs::SetFloat("money", 1.5f);
  engine::PlayerPrefs::SetString("login", "ann");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("money"), 7);
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("money"), 1.5f);
  EXPECT_EQ(engine::PlayerPrefs::GetString("login"), "ann");
  EXPECT_EQ(engine::PlayerPrefs::Store().Path(), file);
  engine::PlayerPrefs::DeleteKey("login");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("login"));
  // A key given as text and the same key as a string are one row.
  const std::string money = "money", steps = "stepsOnLVL3";
  EXPECT_EQ(engine::PlayerPrefs::GetInt(money), 7);
  EXPECT_EQ(engine::PlayerPrefs::GetFloat(money), 1.5f);
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(money));
  engine::PlayerPrefs::SetInt(steps, 4);
  engine::PlayerPrefs::SetFloat(steps, 0.5f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("stepsOnLVL3"), 4);
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("stepsOnLVL3"), 0.5f);
  engine::PlayerPrefs::DeleteKey(steps);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("stepsOnLVL3"));
  engine::PlayerPrefs::Save();

  engine::PlayerPrefs::Use(nullptr);  // closes the file store
  EXPECT_EQ(PreferencesStore::Open(file)->GetInt("money"), 7);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("money"));
  std::unique_ptr<PreferencesStore> opened = PreferencesStore::Open(file);
  // Only the address is kept, to show below that the facade uses this very object and not a new
  // store on the same path.
  const PreferencesStore* handed = opened.get();
  engine::PlayerPrefs::Use(std::move(opened));  // the facade takes it over
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(&engine::PlayerPrefs::Store(), handed);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("money"), 7);
  engine::PlayerPrefs::DeleteAll();
  // Drops the store so that the file is closed before the folder is removed and no later test
  // inherits it.
  engine::PlayerPrefs::Use(nullptr);
  EXPECT_FALSE(LoggedError());
}

}  // namespace
