// The realtime database (embedded tree), the online data facade over it, and the score table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "services/OnlineDataCore.h"
#include "services/PlayerAdder.h"
#include "services/UserData.h"
#include "ui/ScoresPanel.h"

using namespace velmora;
using engine::DatabasePath;
using engine::LocalRealtimeDatabase;
using engine::RealtimeDatabase;

namespace {

// An empty component whose one use is to give the tests an object to start the core's routines on:
// they are coroutines that advance as the scene steps, so something in the scene has to run them.
class Host : public engine::Component {};

// Keeps the keys it is told in order of arrival, so a test can check the text of a key as well as
// how often and when it came.
class AdsListener : public engine::Component {
 public:
  void OnAdsType(std::string key) { keys.push_back(std::move(key)); }
  std::vector<std::string> keys;
};

// A scene with the facade over an in-memory embedded tree, stepped frame by frame.
class Online : public ::testing::Test {
 protected:
  // The raw pointer is taken before ownership moves into RealtimeDatabase::Use, because the
  // unique_ptr is empty afterwards. Through it the tests seed and inspect the tree directly,
  // without going through the core they are checking.
  void SetUp() override {
    auto owned = std::make_unique<LocalRealtimeDatabase>();
    local = owned.get();
    RealtimeDatabase::Use(std::move(owned));
    engine::Debug::AddSink(&log);
  }
  // The scene is destroyed while the sink is still registered, so whatever its components log on
  // the way out still has a place to go. The sink must be removed before the fixture dies, since
  // it is a member and the logger holds its address.
  void TearDown() override {
    scene.reset();
    engine::Debug::RemoveSink(&log);
  }
  // Kept apart from SetUp so that a test can put values in the tree before the core exists.
  // Calling it again replaces the scene and points core, host and listener at the new objects;
  // pointers kept from the earlier scene are then dead. The database is not replaced, so its
  // records carry over.
  void Build() {
    scene = std::make_unique<engine::Scene>();
    core = scene->CreateObject("GameManagers")->AddComponent<OnlineDataCore>();
    host = scene->CreateObject("Host")->AddComponent<Host>();
    listener = scene->CreateObject("Ads")->AddComponent<AdsListener>();
    core->SubsribeToAdsUpdate(engine::Action<std::string>::Bind<&AdsListener::OnAdsType>(listener));
  }
  // Steps the scene directly by the fixed step, so a count of frames here is exact and a test can
  // tell the frame of a call from the frame after it.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(engine::Time::kFixedStep);
  }

  // Not owned: it stays valid as long as the database given to Use in SetUp remains the one in
  // place.
  LocalRealtimeDatabase* local = nullptr;
  std::unique_ptr<engine::Scene> scene;
  OnlineDataCore* core = nullptr;
  Host* host = nullptr;
  AdsListener* listener = nullptr;
  engine::MemoryLogSink log;
};

TEST(RealtimeKeys, RefusesWhatCannotBeOneKeyOfTheTree) {
  // The limit lies between 768 and 769 bytes. The NUL case needs its explicit length of 5: built
  // from the bare literal, the string would end at the NUL and become "nul", a valid key.
  const std::pair<std::string, bool> cases[] = {
      {"sam", true},
      {"Sam Smith-2_x", true},
      {"\xc3\xa9t\xc3\xa9", true},
      {std::string(768, 'a'), true},
      {"", false},
      {"a/b", false},
      {"a.b", false},
      {"a#b", false},
      {"a$b", false},
      {"a[b", false},
      {"a]b", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {std::string(769, 'a'), false},
  };
  for (const auto& [key, valid] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(RealtimeDatabase::IsValidKey(key), valid);
  }
}

TEST(RealtimeJson, OutsideJsonNestsOnlySoDeep) {
  engine::Json value;
  std::string error;
  // 32 nested arrays are the deepest accepted and 33 are refused, so this pair pins the limit from
  // both sides.
  EXPECT_TRUE(RealtimeDatabase::ParseOutsideJson(std::string(32, '[') + std::string(32, ']'), value, error));
  EXPECT_FALSE(RealtimeDatabase::ParseOutsideJson(std::string(33, '[') + std::string(33, ']'), value, error));
  EXPECT_NE(error.find("deeper"), std::string::npos);
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(RealtimeDatabase::ParseOutsideJson("\"" + std::string(100, '[') + "\\\"\"", value, error));
  // This text is unclosed as well as far too deep. What matters is that the call comes back with
  // false: a parser that went one call deeper for each brace could run out of stack first.
  EXPECT_FALSE(RealtimeDatabase::ParseOutsideJson(std::string(100000, '{'), value, error));
}

TEST(UserDataRecord, JsonHasExactlyTheThreeMembersInOrderAndReadsBackSafely) {
  // Compared as text, so the order of members is part of the contract when writing. Reading,
  // checked just below, takes the members in another order.
  EXPECT_EQ(UserData("sam", 412, 37).ToJson(), R"({"userName":"sam","steps":412,"passedLVLs":37})");
  UserData out;
  std::string error;
  ASSERT_TRUE(UserData::FromJson(R"({"passedLVLs":3,"steps":9,"userName":"kim"})", out, error));
  EXPECT_EQ(out, UserData("kim", 9, 3));
  // Checked when read: a member missing, of the wrong kind or out of range makes the record broken.
  const char* broken[] = {
      "[1]",
      "{",
      R"({"userName":null,"steps":-1,"passedLVLs":0})",
      R"({"userName":"","steps":1,"passedLVLs":1})",
      R"({"steps":1,"passedLVLs":1})",
      R"({"userName":"x","steps":4294967297,"passedLVLs":1})",
      R"({"userName":"x","steps":2147483648,"passedLVLs":1})",
      R"({"userName":"x","steps":-1,"passedLVLs":1})",
      R"({"userName":"x","steps":1,"passedLVLs":"7"})",
      R"({"userName":"x","steps":1.5,"passedLVLs":1})",
      R"({"userName":"x","steps":1})",
      R"({"userName":7,"steps":1,"passedLVLs":1})",
  };
  // Two of these sit at the integer limits: 2147483648 is one past the largest int, and 4294967297
  // is 2^32 + 1, which would turn into an innocent 1 if it were narrowed to 32 bits before the
  // range check.
  for (const char* json : broken) {
    SCOPED_TRACE(json);
    // Emptied each round, so that the text found afterwards must come from this call and not from
    // the previous broken record.
    error.clear();
    EXPECT_FALSE(UserData::FromJson(json, out, error));
    EXPECT_FALSE(error.empty());
  }
  // The largest steps value and the smallest level count that are accepted, the other side of the
  // limits refused above.
  ASSERT_TRUE(UserData::FromJson(R"({"userName":"x","steps":2147483647,"passedLVLs":0})", out, error));
  EXPECT_EQ(out, UserData("x", 2147483647, 0));
  // A name is handed on as a table shows it: at most 64 characters.
  ASSERT_TRUE(UserData::FromJson(
      R"({"userName":")" + std::string(5000, 'z') + R"(","steps":1,"passedLVLs":1})", out, error));
  // 5000 letters become 63 plus the ellipsis, which is one character but three bytes: 64
  // characters in 66 bytes.
  EXPECT_EQ(out.userName, std::string(63, 'z') + "\xE2\x80\xA6");
}

TEST(UserDataRecord, ShownNamesAreAtMostSixtyFourCharactersAndAFewHundredBytes) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  std::string sixtyFourAccents;
  for (int i = 0; i < 64; ++i) sixtyFourAccents += e;
  std::string sixtyThreeAccents;
  for (int i = 0; i < 63; ++i) sixtyThreeAccents += e;
  // Length is counted in characters: 64 accented letters are 128 bytes and still come back whole.
  // One more character makes 65, and then the 64th place goes to the ellipsis, leaving 63 of the
  // original.
  const std::pair<std::string, std::string> cases[] = {
      {"sam", "sam"},
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(65, 'a'), std::string(63, 'a') + "\xE2\x80\xA6"},
      {sixtyFourAccents, sixtyFourAccents},
      {sixtyFourAccents + "x", sixtyThreeAccents + "\xE2\x80\xA6"},
  };
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RealtimeDatabase::ShownName(name), shown);
  }
  // Twenty megabytes, or a run of stray continuation bytes, come back short.
  EXPECT_LE(RealtimeDatabase::ShownName(std::string(20u << 20, 'n')).size(), 64u + 2);
  // Continuation bytes start no character, so a limit on characters alone would let the whole
  // megabyte through. The bound of 256 bytes equals 64 characters at UTF-8's four-byte maximum,
  // with 3 more for the ellipsis.
  EXPECT_LE(RealtimeDatabase::ShownName("a" + std::string(1u << 20, '\x80')).size(), 256u + 3);
}

TEST_F(Online, ReadsCompleteOnALaterFrameNeverInsideTheStartingCall) {
  Build();
  core->SetScore("sam", 412, 37);
  bool taken = false;
  int answers = 0;
  // The callback writes to locals by reference, so the routine has to finish before this test
  // returns; the frame stepped below sees to that.
  host->StartRoutine(core->isLoginHave("sam", [&](bool t) {
    taken = t;
    ++answers;
  }));
  // StartRoutine may run the routine up to its first wait, but the answer must not arrive there: a
  // caller can finish its own setup after the call and before the callback.
  EXPECT_EQ(answers, 0);
  Frames(1);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(taken);
  // Read past the core, which shows where SetScore puts a record: under "scores", keyed by the
  // login, in the form UserData writes.
  EXPECT_EQ(engine::ToCompactJson(local->Get({"scores", "sam"})),
            R"({"userName":"sam","steps":412,"passedLVLs":37})");

  // A login with no record is a successful read with the answer false, not a failure, so the
  // callback still comes. Since taken was left true by the first read, the false below proves it
  // was written again.
  host->StartRoutine(core->isLoginHave("ann", [&](bool t) {
    taken = t;
    ++answers;
  }));
  Frames(1);
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(taken);
}

TEST_F(Online, SetScoreWritesNothingForANameThatCannotBeAKey) {
  Build();
  for (const char* name : {"", "a/b", "x.y", "p$"}) core->SetScore(name, 1, 1);
  // Nothing at all may appear under "scores". Had "a/b" been split at its slash, for example, a
  // nested node would show up here.
  EXPECT_TRUE(local->Get({"scores"}).is_null());
  // The read of such a name fails: the routine ends without its callback.
  bool called = false;
  // Unlike a free login, which answers false, a name that cannot be a key gives no answer. Code
  // that starts this read must not depend on the callback to carry on.
  host->StartRoutine(core->isLoginHave("a/b", [&](bool) { called = true; }));
  Frames(2);
  EXPECT_FALSE(called);
}

TEST_F(Online, ProviderKeyReachesListenersInTextFormOnALaterFrame) {
  std::string error;
  // Stored before Build, so the core meets a value that is already there when it is created; the
  // loop below covers values that change later.
  ASSERT_TRUE(local->Set({"adtype"}, "\"second\"", error));
  Build();
  EXPECT_TRUE(listener->keys.empty());
  Frames(1);
  EXPECT_EQ(listener->keys, std::vector<std::string>{"second"});

  // Texts lose their JSON quotes, while numbers and booleans are passed on as they are written in
  // JSON, so the listener gets a string in either case.
  const std::pair<const char*, const char*> values[] = {
      {"3", "3"}, {"true", "true"}, {"2.5", "2.5"}, {"\"tellix\"", "tellix"}};
  for (const auto& [json, text] : values) {
    // Cleared before the write, so the two checks below separate a key told inside Set, which is
    // wrong, from one told in the next frame.
    listener->keys.clear();
    ASSERT_TRUE(local->Set({"adtype"}, json, error));
    EXPECT_TRUE(listener->keys.empty()) << "told inside the write";
    Frames(1);
    EXPECT_EQ(listener->keys, std::vector<std::string>{text});
  }
  // Removed: nothing is told; unsubscribed: no longer told.
  listener->keys.clear();
  // Writing null removes the node. A removed key has no text form, so listeners hear nothing, not
  // even an empty string.
  ASSERT_TRUE(local->Set({"adtype"}, "null", error));
  Frames(1);
  EXPECT_TRUE(listener->keys.empty());
  // This Action is a new object, not the one passed in Build. It is matched by what it is bound
  // to, the same method on the same listener, so unsubscribing does not need the original kept.
  core->UnbsribeToAdsUpdate(engine::Action<std::string>::Bind<&AdsListener::OnAdsType>(listener));
  ASSERT_TRUE(local->Set({"adtype"}, "\"first\"", error));
  Frames(1);
  EXPECT_TRUE(listener->keys.empty());
}

TEST_F(Online, AdsSettingsAnswerTheStoredKeyOrTellix) {
  Build();
  std::vector<std::string> answers;
  // The tree has no "adtype" yet, so this read gets the default key. The second one finds the
  // number 7 and answers with its text.
  host->StartRoutine(core->GetAdsSettings([&](const std::string& key) { answers.push_back(key); }));
  EXPECT_TRUE(answers.empty());
  Frames(1);
  std::string error;
  ASSERT_TRUE(local->Set({"adtype"}, "7", error));
  host->StartRoutine(core->GetAdsSettings([&](const std::string& key) { answers.push_back(key); }));
  Frames(1);
  EXPECT_EQ(answers, (std::vector<std::string>{"tellix", "7"}));
}

TEST_F(Online, ScoreTableListsEveryRecordInKeyOrderAndSkipsBrokenOnes) {
  Build();
  // Written with "zed" first so that the expected order, "amy" before "zed", can only come from
  // the keys and not from the order of writing.
  core->SetScore("zed", 5, 2);
  core->SetScore("amy", 50, 9);
  std::string error;
  ASSERT_TRUE(local->Set({"scores", "bad"}, "[1,2]", error));
  ASSERT_TRUE(local->Set({"scores", "eve"}, R"({"userName":null,"steps":-1,"passedLVLs":0})", error));
  ASSERT_TRUE(
      local->Set({"scores", "max"}, R"({"userName":"max","steps":1,"passedLVLs":2147483648})", error));
  // Seeding broken records may log lines of its own; clearing here leaves just what the read
  // itself says.
  log.Clear();
  std::vector<UserData> records;
  host->StartRoutine(core->GetScoreDataAll([&](const std::vector<UserData>& r) { records = r; }));
  Frames(1);
  EXPECT_EQ(records, (std::vector<UserData>{{"amy", 50, 9}, {"zed", 5, 2}}));
  EXPECT_EQ(log.Lines().size(), 1u) << "one warning for the three";
  // The warning gives the number skipped and names "bad", the first of the three in key order,
  // which keeps a badly damaged table from flooding the log.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "3 score records are skipped (\"bad\""));
}

TEST(LocalTree, KeepsTheTreeInItsFileAcrossLaunchesAndSkipsBrokenRows) {
  const std::string path = engine::Application::dataPath() + "/tree-test.sqlite";
  // A file left by an interrupted run would be read back as real data, so the test starts by
  // deleting it.
  std::filesystem::remove(path);
  std::string error;
  {
    LocalRealtimeDatabase db(path);
    ASSERT_TRUE(db.IsOnDisk());
    ASSERT_TRUE(db.Set({"scores", "sam"}, R"({"userName":"sam","steps":1,"passedLVLs":1})", error));
    ASSERT_TRUE(db.Set({"adtype"}, "\"tellix\"", error));
    // From here writes change the tree in memory alone. The next launch must therefore find the
    // value written before this line, not the one after it.
    db.SetPersistenceEnabled(false);
    ASSERT_TRUE(db.Set({"adtype"}, "\"memory only\"", error));
  }
  {
    LocalRealtimeDatabase db(path);
    EXPECT_EQ(db.Get({"adtype"}), "tellix");
    // A path can go on into a stored record and read one of its members.
    EXPECT_EQ(db.Get({"scores", "sam", "steps"}), 1);
    EXPECT_FALSE(db.Set({"scores", "x"}, "{", error)) << "broken JSON writes nothing";
    EXPECT_FALSE(db.Set({"a.b"}, "1", error));
    EXPECT_TRUE(db.Get({"scores", "x"}).is_null());
  }
  std::filesystem::remove(path);
}

// ---- The leaderboard of the embedded tree ----

std::string Record(const std::string& name, int64_t steps, int64_t passed) {
  // The name is joined in without escaping, so callers must pass names free of quotes and
  // backslashes. The members stand in the order the game writes them, because several tests
  // compare this text with stored JSON directly.
  return R"({"userName":")" + name + R"(","steps":)" + std::to_string(steps) + R"(,"passedLVLs":)" +
         std::to_string(passed) + "}";
}

TEST(LocalLeaderboard, AnswersAsAPlainSortOfTheSameRecords) {
  // What the table should say, kept by hand: the best level each login has written while it had a
  // record, and its current record when that one passes the checks.
  struct Model {
    // Below any level that can be written, so the first good record, even one at level 0, sets the
    // best level.
    int64_t best = -1;
    bool listed = false;
    int64_t steps = 0;
    int64_t passed = 0;
  };
  LocalRealtimeDatabase db;
  std::map<std::string, Model> model;
  // A fixed seed makes the sequence of writes the same on each run, so a mismatch can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    // The arithmetic wraps at 2^32 by the rules of uint32_t. The low bits of such a generator
    // repeat after short cycles, so they are shifted out before the remainder is taken.
    return (seed >> 8) % range;
  };
  std::string error;
  for (int i = 0; i < 3000; ++i) {
    // Checked at writes 1, 251, 501 and so on, since a count kept up to date step by step could
    // drift and later come right by chance. Asking for 0 rows and no login leaves just the total.
    if (i % 250 == 1) {  // the count the table keeps between writes
      const auto listed =
          std::count_if(model.begin(), model.end(), [](const auto& m) { return m.second.listed; });
      ASSERT_EQ(db.QueryLeaderboard(0, "").total, listed) << "after " << i << " writes";
    }
    // 3000 writes over 400 logins is between seven and eight for each on average, so records are
    // often overwritten, broken, removed and restored.
    const std::string login = "p" + std::to_string(next(400));
    Model& m = model[login];
    switch (next(10)) {
      case 0:  // removed: the login starts again from nothing
        ASSERT_TRUE(db.Set({"scores", login}, "null", error)) << error;
        m = Model();
        break;
      case 1:  // broken: off the table, the best level kept for a later good record
        ASSERT_TRUE(db.Set({"scores", login}, R"({"userName":null,"steps":-1,"passedLVLs":3})", error));
        // The broken record carries level 3, but the model leaves best alone: a record that fails
        // the checks must not raise it.
        m.listed = false;
        break;
      case 2:  // one member changed in place
        // With a checked record in place, changing steps alone gives another good record and
        // leaves the best level as it was. Without one, a lone member could not make a valid
        // record, so the case falls through and writes a whole one.
        if (m.listed) {
          m.steps = next(50);
          ASSERT_TRUE(db.Set({"scores", login, "steps"}, std::to_string(m.steps), error));
          break;
        }
        [[fallthrough]];
      default: {
        // Few levels and steps, so ties in both are common.
        m.passed = next(12);
        m.steps = next(50);
        // The best level rises but does not fall: after a record at level 8, one at level 3 gives
        // passed 3 and best 8.
        m.best = std::max(m.best, m.passed);
        m.listed = true;
        ASSERT_TRUE(db.Set({"scores", login}, Record(login, m.steps, m.passed), error)) << error;
      }
    }
  }
  std::vector<engine::LeaderboardRow> sorted;
  for (const auto& [login, m] : model) {
    // The rank is 0 until the rows are sorted. Login and name are the same because the records
    // above are written with the login as the name.
    if (m.listed) sorted.push_back({0, login, login, m.steps, m.passed, m.best});
  }
  // Higher best level first, then fewer steps, then the login. Logins are unique, so no two rows
  // compare equal and the result does not depend on how std::sort treats ties.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.bestLevel != b.bestLevel) return a.bestLevel > b.bestLevel;
    if (a.steps != b.steps) return a.steps < b.steps;
    return a.login < b.login;
  });
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i].rank = static_cast<int64_t>(i) + 1;
  // Stops the test before the indexes below are used: with an empty list sorted.size() - 1 would
  // wrap around, and with a short one positions 9 and 10 would not exist.
  ASSERT_GT(sorted.size(), 100u);

  for (int count : {0, 1, 10, 100000}) {
    // Positions 9 and 10 are the last row inside a top ten and the first one below it; the others
    // are the first, middle and last places. The own row is expected in each case, even when the
    // top already contains it or no rows are asked for.
    for (size_t ownAt : {size_t{0}, size_t{9}, size_t{10}, sorted.size() / 2, sorted.size() - 1}) {
      SCOPED_TRACE(std::to_string(count) + " rows, own at " + std::to_string(ownAt));
      const engine::Leaderboard board = db.QueryLeaderboard(count, sorted[ownAt].login);
      const size_t shown = std::min(sorted.size(), static_cast<size_t>(count));
      EXPECT_EQ(board.top, std::vector<engine::LeaderboardRow>(sorted.begin(), sorted.begin() + shown));
      EXPECT_EQ(board.own, sorted[ownAt]);
      EXPECT_EQ(board.total, static_cast<int64_t>(sorted.size()));
    }
  }
  // A login without a checked record has no own row.
  EXPECT_FALSE(db.QueryLeaderboard(5, "nobody").own.has_value());
  EXPECT_FALSE(db.QueryLeaderboard(5, "").own.has_value());
}

TEST(LocalLeaderboard, KeepsTheRecordAsWrittenAndRanksByTheBestLevelEverWritten) {
  const std::string path = engine::Application::dataPath() + "/board-test.sqlite";
  std::filesystem::remove(path);
  std::string error;
  {
    LocalRealtimeDatabase db(path);
    ASSERT_TRUE(db.Set({"scores", "sam"}, Record("sam", 40, 4), error));
    ASSERT_TRUE(db.Set({"scores", "ann"}, Record("ann", 10, 3), error));
    ASSERT_TRUE(db.Set({"scores", "sam"}, Record("sam", 43, 1), error)) << "level 1 replayed";
    // The stored record is the latest one, with level 1. The best level 4 is kept beside it, not
    // written into what the player's record says.
    EXPECT_EQ(engine::ToCompactJson(db.Get({"scores", "sam"})), Record("sam", 43, 1));
  }
  LocalRealtimeDatabase db(path);  // the next launch
  engine::Leaderboard board = db.QueryLeaderboard(10, "sam");
  ASSERT_EQ(board.top.size(), 2u);
  // sam stays ahead of ann although the current record says level 1: ranking uses the last field,
  // 4 against ann's 3. As the database was opened anew, the 4 must have come from the file.
  EXPECT_EQ(board.top[0], (engine::LeaderboardRow{1, "sam", "sam", 43, 1, 4}));
  EXPECT_EQ(board.top[1], (engine::LeaderboardRow{2, "ann", "ann", 10, 3, 3}));

  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  // The steps are text, so the record fails the checks. It claims level 9, which must not count as
  // a best level later on.
  ASSERT_TRUE(db.Set({"scores", "sam"}, R"({"userName":"sam","steps":"many","passedLVLs":9})", error));
  engine::Debug::RemoveSink(&log);
  EXPECT_EQ(log.Count("not on the leaderboard"), 1);
  board = db.QueryLeaderboard(10, "sam");
  EXPECT_EQ(board.total, 1);
  EXPECT_FALSE(board.own.has_value()) << "a broken record is off the table";
  ASSERT_TRUE(db.Set({"scores", "sam"}, Record("sam", 50, 2), error));
  // Back on the table with best level 4: the earlier best outlived the broken record, the 9 in
  // that record was ignored, and the new level 2 did not lower it.
  EXPECT_EQ(db.QueryLeaderboard(10, "sam").own, (engine::LeaderboardRow{1, "sam", "sam", 50, 2, 4}));
  // Removed and written again: a new start.
  ASSERT_TRUE(db.Set({"scores", "sam"}, "null", error));
  ASSERT_TRUE(db.Set({"scores", "sam"}, Record("sam", 1, 1), error));
  // Removal forgets the best level too, so sam returns with 1 and falls behind ann's 3.
  EXPECT_EQ(db.QueryLeaderboard(10, "sam").own, (engine::LeaderboardRow{2, "sam", "sam", 1, 1, 1}));
  // The whole table replaced: logins not in it go.
  ASSERT_TRUE(db.Set({"scores"}, "{\"kim\":" + Record("kim", 5, 5) + "}", error));
  board = db.QueryLeaderboard(10, "sam");
  EXPECT_EQ(board.top, (std::vector<engine::LeaderboardRow>{{1, "kim", "kim", 5, 5, 5}}));
  EXPECT_FALSE(board.own.has_value());
  // With persistence off, the table goes on in memory: ranked there, gone at the next launch.
  db.SetPersistenceEnabled(false);
  ASSERT_TRUE(db.Set({"scores", "sam"}, Record("sam", 1, 9), error));
  // Level 9 beats kim's 5 in memory. The file still holds kim alone, which is what the second
  // database opened on it below reports.
  EXPECT_EQ(db.QueryLeaderboard(10, "sam").own, (engine::LeaderboardRow{1, "sam", "sam", 1, 9, 9}));
  EXPECT_EQ(db.QueryLeaderboard(10, "sam").total, 2);
  LocalRealtimeDatabase next(path);
  EXPECT_FALSE(next.QueryLeaderboard(10, "sam").own.has_value());
  EXPECT_EQ(next.QueryLeaderboard(10, "sam").total, 1);
  std::filesystem::remove(path);
}

TEST_F(Online, LeaderboardCompletesOnALaterFrameAndTheFacadeHandsItOn) {
  Build();
  core->SetScore("sam", 12, 3);
  core->SetScore("ann", 30, 7);
  std::optional<engine::Leaderboard> got;
  bool failed = false;
  // One callback for the answer and one for failure; the checks below expect the first and not the
  // second.
  host->StartRoutine(core->GetLeaderboard(
      10, "sam", [&](const engine::Leaderboard& b) { got = b; }, [&] { failed = true; }));
  EXPECT_FALSE(got.has_value());
  Frames(1);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(failed);
  EXPECT_EQ(got->total, 2);
  // Second place although sam was written first and has fewer steps: ann's level 7 outranks level
  // 3, and steps decide between equal levels alone.
  EXPECT_EQ(got->own, (engine::LeaderboardRow{2, "sam", "sam", 12, 3, 3}));
}

TEST_F(Online, ScoresPanelClosedAndOpenedAgainInAnyFrameOfItsReadEndsWithTheRows) {
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("closed and opened again after " + std::to_string(k) + " frames");
    Build();
    core->SetScore("sam", 3, 2);
    engine::GameObject* object = scene->CreateObject("ScoresPanel");
    // Switched off before the panel is added, so that its rows and status line can be filled in
    // before it first becomes active and uses them.
    object->SetActive(false);
    auto* panel = object->AddComponent<ScoresPanel>();
    for (int i = 0; i < 2; ++i) {
      panel->_rows.push_back(
          scene->CreateObject("Row" + std::to_string(i), object)->AddComponent<engine::Text>());
    }
    panel->_status = scene->CreateObject("Status", object)->AddComponent<engine::Text>();
    object->SetActive(true);
    // Checked before any frame is stepped: activating the panel sets the loading text straight
    // away, without waiting for the read.
    EXPECT_EQ(panel->_status->text, ScoresPanel::LOADING_TEXT);
    Frames(k);
    // Closing and reopening in the same frame leaves a possible answer to the first read still on
    // its way. Whatever becomes of it, the panel must not remain on the loading text or show its
    // rows twice.
    object->SetActive(false);
    object->SetActive(true);
    Frames(2);
    EXPECT_FALSE(panel->_status->gameObject()->activeSelf());
    EXPECT_TRUE(panel->_rows[0]->gameObject()->activeSelf());
    EXPECT_EQ(panel->_rows[0]->text, "1. sam\nbest level 2, 3 steps");
    // There is one record for two rows, so the spare row must be hidden and not left blank.
    EXPECT_FALSE(panel->_rows[1]->gameObject()->activeSelf());
  }
}

TEST(LocalTree, MovesAnOldOneRowScoreTableIntoRowsOnceAndDoesNotReadTheTableAtStart) {
  const std::string path = engine::Application::dataPath() + "/old-tree-test.sqlite";
  std::filesystem::remove(path);
  sqlite3* raw = nullptr;
  // A plain SQLite connection writes the old layout by hand, with the whole score table as one
  // JSON text under the key "scores".
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  const std::string scores = "{\"sam\":" + Record("sam", 4, 2) + ",\"amy\":" + Record("amy", 9, 6) + "}";
  ASSERT_EQ(sqlite3_exec(raw,
                         ("CREATE TABLE nodes(key TEXT PRIMARY KEY, json TEXT NOT NULL);"
                          "INSERT INTO nodes VALUES('adtype', '\"second\"');"
                          "INSERT INTO nodes VALUES('scores', '" +
                          scores + "');")
                             .c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  {
    LocalRealtimeDatabase db(path);
    EXPECT_EQ(db.Get({"adtype"}), "second");
    // The old text had sam before amy; after the move the table comes back in key order.
    EXPECT_EQ(engine::ToCompactJson(db.Get({"scores"})),
              "{\"amy\":" + Record("amy", 9, 6) + ",\"sam\":" + Record("sam", 4, 2) + "}");
    // Moved records are ranked as well, with the best level taken from the level in the record.
    // sam is second, so this own row comes from outside the single row asked for.
    EXPECT_EQ(db.QueryLeaderboard(1, "sam").own, (engine::LeaderboardRow{2, "sam", "sam", 4, 2, 2}));
  }
  // The records are rows of their own now; a row broken on disk is not touched by opening the tree.
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  // The callback returns 1, which makes sqlite3_exec stop with an error as soon as a row arrives.
  // SQLITE_OK therefore means that the UPDATE worked and that the SELECT found nothing. The UPDATE
  // also plants the broken row for the next opening.
  ASSERT_EQ(sqlite3_exec(
                raw,
                "UPDATE scores SET json = '{broken' WHERE login = 'amy';"
                "SELECT 1 FROM nodes WHERE key = 'scores'",
                [](void*, int, char**, char**) { return 1; }, nullptr, nullptr),
            SQLITE_OK)
      << "no \"scores\" entry is left";
  sqlite3_close(raw);
  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  {
    LocalRealtimeDatabase db(path);
    // Checked before anything is read, so an empty log shows that opening alone did not parse the
    // score rows. The message after << is evaluated just on failure, when there is a line for
    // front() to return.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().second;
    // Reading the table does meet the broken row and leaves it out, while the good record beside
    // it is still returned.
    EXPECT_EQ(engine::ToCompactJson(db.Get({"scores"})), "{\"sam\":" + Record("sam", 4, 2) + "}");
  }
  engine::Debug::RemoveSink(&log);
  std::filesystem::remove(path);
}

TEST(LocalTree, AnOldScoreEntryThatCannotBeReadIsLeftUntilTheTableIsWritten) {
  const std::string path = engine::Application::dataPath() + "/old-broken-tree-test.sqlite";
  std::filesystem::remove(path);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TABLE nodes(key TEXT PRIMARY KEY, json TEXT NOT NULL);"
                         "INSERT INTO nodes VALUES('scores', '{\"sam\":');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  std::string error;
  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  {
    LocalRealtimeDatabase db(path);
    // The cut-off JSON is reported and skipped, and the database still opens and can be used.
    EXPECT_EQ(log.Count("the entry \"scores\" is skipped"), 1);
    EXPECT_TRUE(db.Get({"scores"}).is_null());
    // The first write to the score table also retires the unreadable entry; the second opening
    // below proves it by logging nothing.
    ASSERT_TRUE(db.Set({"scores", "ann"}, Record("ann", 1, 1), error)) << error;
  }
  log.Clear();
  {
    LocalRealtimeDatabase db(path);
    EXPECT_TRUE(log.Lines().empty()) << "replaced by the table's first write";
    EXPECT_EQ(engine::ToCompactJson(db.Get({"scores"})), "{\"ann\":" + Record("ann", 1, 1) + "}");
  }
  engine::Debug::RemoveSink(&log);
  std::filesystem::remove(path);
}

}  // namespace

// ---- The login form, the score record of a completed level and the score table, through the simulator ----

namespace {

using engine::Json;

// A database whose every read fails, as when the server cannot be reached.
class OfflineDatabase : public engine::IRealtimeDatabase {
 public:
  std::shared_ptr<engine::DatabaseRead> Read(const DatabasePath&) override {
    auto read = std::make_shared<engine::DatabaseRead>();
    // The frame number is stored with the read so that Poll can tell a read started in this frame
    // from an older one. The list shares ownership, so the read lives until it has been failed
    // even if the caller lets go of it.
    reads_.push_back({read, engine::Time::frameCount()});
    return read;
  }
  void SetRawJson(const DatabasePath&, const std::string&) override {}
  // The listener is dropped and never told of a value, as with no connection. The fixed id is
  // enough because removing a listener does nothing here.
  engine::ListenerId AddValueListener(const DatabasePath&, engine::ValueListener) override { return 1; }
  void RemoveValueListener(engine::ListenerId) override {}
  void SetPersistenceEnabled(bool) override {}
  void Poll() override {
    for (auto it = reads_.begin(); it != reads_.end();) {
      // Strictly earlier: a read started in this frame waits for a later one, the same rule the
      // embedded tree follows, so callers see failures no sooner than they would see answers.
      if (it->second < engine::Time::frameCount()) {
        it->first->Fail();
        // erase returns the next element, which is why the iterator is advanced in the other
        // branch alone; doing both would skip a read.
        it = reads_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  std::vector<std::pair<std::shared_ptr<engine::DatabaseRead>, int>> reads_;
};

// One launch of the game in the simulator; every printed line is kept (dumps and remote-get answers).
struct Launch {
  explicit Launch(const std::string& prefsFile = "") {
    std::string error;
    // A failure to open is kept in ok and not raised, so tests that depend on the file should
    // check it before running a script.
    if (!prefsFile.empty()) ok = driver.OpenPrefs(prefsFile, error);
  }
  int Run(const std::string& script) {
    std::istringstream in(script);
    const int status = driver.Run(in);
    std::istringstream lines(out.str());
    // The output stream keeps growing over several calls, so the list is rebuilt from all of it.
    // Indexes into printed count the lines printed since the launch, not since the last script.
    printed.clear();
    for (std::string line; std::getline(lines, line);) printed.push_back(Json::parse(line));
    return status;
  }
  // The index is that of a printed line, not of a script line: commands that print nothing are not
  // counted. An index past the end throws and fails the test.
  Json Ui(size_t line, const std::string& name) const { return printed.at(line)["ui"][name]; }

  // Declared before driver because members are initialised in this order and driver is built from
  // both streams.
  std::ostringstream out, err;
  velmora::sim::SimDriver driver{out, err};
  bool ok = true;
  std::vector<Json> printed;
};

// Both filled bottles hold B,B,A,A from the bottom. The As of bottles 0 and 1 go to the empty
// bottle 2, then the Bs of 1 join those of 0: three moves, hence the 3 steps in the records below.
// The pauses let each move finish, and the longer one at the end lets the level be won before the
// button is pressed.
const char* kSolveLevelOne =
    "tap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle "
    "0\n"
    "advance 3\npress NextLevelButton\n";

TEST(LoginForm, RegistersALowerCasedFreeLoginWithAnEmptyRecordAndEachLevelRewritesIt) {
  Launch game;
  ASSERT_EQ(game.Run(std::string("start\ndump\ntype LoginInput Sam\npress LoginConfirm\ndump\n"
                                 "remote-get scores/sam\n") +
                     kSolveLevelOne + "remote-get scores/sam\ndump\n"),
            0)
      << game.err.str();
  // The printed lines are, in order: the dump with the form open, the dump after confirming, the
  // new record, the record after the level, and the last dump.
  ASSERT_EQ(game.printed.size(), 5u);
  EXPECT_TRUE(game.Ui(0, "LoginForm")["active"]);
  EXPECT_FALSE(game.Ui(1, "LoginForm")["active"]);
  EXPECT_EQ(game.printed[1]["prefs"]["login"], Json({{"string", "sam"}}));
  EXPECT_EQ(engine::ToCompactJson(game.printed[2]), R"({"userName":"sam","steps":0,"passedLVLs":0})");
  // The zeros written at registration are replaced by the three moves and the level just
  // completed.
  EXPECT_EQ(engine::ToCompactJson(game.printed[3]), R"({"userName":"sam","steps":3,"passedLVLs":1})");
  EXPECT_EQ(game.printed[4]["level"], 2);
}

TEST(LoginForm, RefusesTakenEmptyAndUnusableLoginsAndStaysOpen) {
  Launch game;
  // KIM is typed in capitals on purpose: it is taken only if the login is lower-cased before it is
  // looked up. The empty login and the one with a slash follow on the same open form.
  ASSERT_EQ(game.Run("remote-set scores/kim {\"userName\":\"kim\",\"steps\":5,\"passedLVLs\":2}\nstart\n"
                     "type LoginInput KIM\npress LoginConfirm\nframes 1\ndump\n"
                     "type LoginInput \npress LoginConfirm\nframes 1\ndump\n"
                     "type LoginInput a/b\npress LoginConfirm\nframes 1\ndump\n"
                     "remote-get scores/kim\n"),
            0)
      << game.err.str();
  ASSERT_EQ(game.printed.size(), 4u);
  EXPECT_EQ(game.printed[0]["alerts"], Json::array({"This login already exists"}));
  for (size_t i = 0; i < 3; ++i) {
    // In all three cases the form stays up and no login is stored, so the player can try again at
    // once.
    EXPECT_TRUE(game.Ui(i, "LoginForm")["active"]) << i;
    EXPECT_FALSE(game.printed[i]["prefs"].contains("login")) << i;
  }
  // Just the taken login is answered with an alert; the empty and the unusable one are refused
  // silently.
  EXPECT_EQ(game.printed[1]["alerts"], Json::array());
  EXPECT_EQ(game.printed[2]["alerts"], Json::array());
  EXPECT_EQ(game.printed[3]["steps"], 5) << "the other player's record is untouched";
}

TEST(LoginForm, LaterHidesItForThisRunOnlyAndNoRecordIsWrittenWithoutALogin) {
  // One preferences file is shared by the three launches. Each launch lives in its own block, so
  // it is closed before the next one opens the file.
  const std::string prefs = engine::Application::dataPath() + "/later-prefs.sqlite";
  std::filesystem::remove(prefs);
  {
    Launch first(prefs);
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(first.Run(std::string("start\npress LoginLater\ndump\n") + kSolveLevelOne +
                        "dump\nremote-get scores\n"),
              0)
        << first.err.str();
    EXPECT_FALSE(first.Ui(0, "LoginForm")["active"]);
    EXPECT_EQ(first.printed[1]["level"], 2) << "the board plays with the form put off";
    // A level was completed, yet without a login there is no key to write a record under, so the
    // whole table is still missing.
    EXPECT_TRUE(first.printed[2].is_null());
  }
  {
    Launch second(prefs);
    // The dump comes before the typing, so it shows the form as this launch opened it. The login
    // stored afterwards is what the third launch relies on.
    ASSERT_EQ(second.Run("start\ndump\ntype LoginInput ann\npress LoginConfirm\nframes 1\n"), 0)
        << second.err.str();
    EXPECT_TRUE(second.Ui(0, "LoginForm")["active"]) << "back at the next launch";
  }
  {
    Launch third(prefs);
    ASSERT_EQ(third.Run("start\ndump\n"), 0) << third.err.str();
    EXPECT_FALSE(third.Ui(0, "LoginForm")["active"]) << "a stored login keeps it away for good";
  }
  std::filesystem::remove(prefs);
}

TEST(ScoresTable, RowsAreTheLeaderboardsTopAndTheOwnRowBelowIt) {
  using Row = ScoresPanel::Row;
  engine::Leaderboard board;
  // The fields are rank, login, name, steps, passed and best level. The third row has passed 1 and
  // best 3, so the expected rows below show which of the two is displayed.
  board.top = {{1, "c", "c", 5, 9, 9}, {2, "d", "d", 7, 3, 3}, {3, "b", "b", 10, 1, 3}};
  board.own = engine::LeaderboardRow{5, "me", "me", 1, 1, 1};
  board.total = 5;
  // The limit of 2 applies to the top rows; the player's own row, ranked fifth, is added below
  // them as a third.
  EXPECT_EQ(ScoresPanel::Rows(board, "me", 2),
            (std::vector<Row>{{1, "c", 9, 5, false}, {2, "d", 3, 7, false}, {5, "me", 1, 1, true}}));
  // When the own row is already among the top ones it is marked in place and not repeated at the
  // bottom.
  board.own = board.top[1];
  EXPECT_EQ(ScoresPanel::Rows(board, "d", 10),
            (std::vector<Row>{{1, "c", 9, 5, false}, {2, "d", 3, 7, true}, {3, "b", 3, 10, false}}));
  // With no login nothing is marked or added, even though the board still carries an own row from
  // the lines above.
  EXPECT_EQ(ScoresPanel::Rows(board, "", 1), (std::vector<Row>{{1, "c", 9, 5, false}}));
  // A count of one reads "1 step", without the plural ending.
  EXPECT_EQ(ScoresPanel::RowText({5, "me", 1, 1, true}), "5. me\nbest level 1, 1 step (you)");
  const std::string longName(100, 'n');
  EXPECT_EQ(ScoresPanel::RowText({1, longName, 4, 2, false}),
            "1. " + std::string(19, 'n') + "\xE2\x80\xA6\nbest level 4, 2 steps");
  // A row's name line: at most 20 characters, counted as characters, not bytes.
  std::string accents;
  for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(ScoresPanel::CutName(accents, 20), accents);
  // Each accented letter takes two bytes, so 38 bytes are the 19 letters kept; the ellipsis is the
  // twentieth character.
  EXPECT_EQ(ScoresPanel::CutName(accents + "x", 20), accents.substr(0, 38) + "\xE2\x80\xA6");
  EXPECT_EQ(ScoresPanel::CutName(std::string(20, 'a'), 20), std::string(20, 'a'));
  EXPECT_EQ(ScoresPanel::CutName(std::string(21, 'a'), 20), std::string(19, 'a') + "\xE2\x80\xA6");
}

TEST(ScoresTable, MenuPanelListsTheTableWithTheOwnRowMarkedOrSaysItIsOffline) {
  Launch game;
  ASSERT_EQ(game.Run("prefs-set login string sam\n"
                     "remote-set scores/sam {\"userName\":\"sam\",\"steps\":40,\"passedLVLs\":4}\n"
                     "remote-set scores/ann {\"userName\":\"ann\",\"steps\":90,\"passedLVLs\":12}\n"
                     "start\npress MenuOpenButton\npress ScoresButton\ndump\ndump\n"
                     "press ScoresCloseButton\ndump\n"),
            0)
      << game.err.str();
  // Index 1 is the second of two dumps in a row with the panel open, and index 2 the one after it
  // was closed.
  EXPECT_FALSE(game.Ui(1, "ScoresPanel.Status")["active"]);
  EXPECT_EQ(game.Ui(1, "ScoresPanel.Row0")["text"], "1. ann\nbest level 12, 90 steps");
  EXPECT_EQ(game.Ui(1, "ScoresPanel.Row1")["text"], "2. sam\nbest level 4, 40 steps (you)");
  EXPECT_FALSE(game.Ui(1, "ScoresPanel.LoginHint")["active"]) << "a player with a login is on the table";
  EXPECT_FALSE(game.Ui(1, "ScoresPanel.Row2")["active"]);
  EXPECT_FALSE(game.Ui(2, "ScoresPanel")["active"]);
  EXPECT_TRUE(game.Ui(2, "MainMenu")["active"]);

  Launch offline;
  // Put in place after the launch is constructed and before its script runs, so the reads made by
  // the script go to this database.
  RealtimeDatabase::Use(std::make_unique<OfflineDatabase>());
  ASSERT_EQ(offline.Run("start\npress LoginLater\npress MenuOpenButton\npress ScoresButton\ndump\n"), 0)
      << offline.err.str();
  EXPECT_EQ(offline.Ui(0, "ScoresPanel.Status")["text"], "Scores are not available offline");
  EXPECT_FALSE(offline.Ui(0, "ScoresPanel.Row0")["active"]);
}

TEST(ScoresTable, ShowsOnlyCheckedRecordsWithNamesCutAndSaysHowToGetOnItWithoutALogin) {
  const std::string longName(3000, 'L');
  Launch game;
  // "neg" claims level 30 and would lead the table if its negative steps were let through, so ann
  // in first place shows that the check comes before the ranking.
  ASSERT_EQ(game.Run("remote-set scores/eve {\"userName\":null,\"steps\":-1,\"passedLVLs\":0}\n"
                     "remote-set scores/neg {\"userName\":\"neg\",\"steps\":-1,\"passedLVLs\":30}\n"
                     "remote-set scores/ann {\"userName\":\"ann\",\"steps\":90,\"passedLVLs\":12}\n"
                     "remote-set scores/lo {\"userName\":\"" +
                     longName +
                     "\",\"steps\":7,\"passedLVLs\":2}\n"
                     "start\npress LoginLater\npress MenuOpenButton\npress ScoresButton\ndump\ndump\n"),
            0)
      << game.err.str();
  EXPECT_EQ(game.Ui(1, "ScoresPanel.Row0")["text"], "1. ann\nbest level 12, 90 steps");
  // The 3000-letter name is cut to the row's limit of 20 characters, 19 letters and the ellipsis.
  EXPECT_EQ(game.Ui(1, "ScoresPanel.Row1")["text"],
            "2. " + std::string(19, 'L') + "\xE2\x80\xA6\nbest level 2, 7 steps");
  EXPECT_FALSE(game.Ui(1, "ScoresPanel.Row2")["active"]) << "the broken records are not shown";
  EXPECT_TRUE(game.Ui(1, "ScoresPanel.LoginHint")["active"]);
  EXPECT_EQ(game.Ui(1, "ScoresPanel.LoginHint")["text"], ScoresPanel::LOGIN_HINT_TEXT);
}

TEST(ScoresTable, ReplayingAnEarlyLevelKeepsThePlayersPlace) {
  Launch game;
  // sam starts with level 4 on the table, but the preferences give no current level, so the game
  // is played from level 1.
  ASSERT_EQ(game.Run("prefs-set login string sam\nprefs-set TutorialComplete int 1\n"
                     "remote-set scores/sam {\"userName\":\"sam\",\"steps\":40,\"passedLVLs\":4}\n"
                     "remote-set scores/ann {\"userName\":\"ann\",\"steps\":10,\"passedLVLs\":3}\n"
                     "start\n" +
                     std::string(kSolveLevelOne) +
                     "remote-get scores/sam\npress MenuOpenButton\npress ScoresButton\ndump\ndump\n"),
            0)
      << game.err.str();
  ASSERT_EQ(game.printed.size(), 3u);
  EXPECT_EQ(game.printed[0]["passedLVLs"], 1) << "the record as the game writes it";
  // The steps are the 3 of the replay while the level is the earlier best, 4. That best keeps sam
  // above ann, whose level 3 would beat the replayed 1.
  EXPECT_EQ(game.Ui(2, "ScoresPanel.Row0")["text"], "1. sam\nbest level 4, 3 steps (you)");
  EXPECT_EQ(game.Ui(2, "ScoresPanel.Row1")["text"], "2. ann\nbest level 3, 10 steps");
}

TEST(LoginForm, LowerCaseCoversLatinGreekAndCyrillicLetters) {
  EXPECT_EQ(PlayerAdder::LowerCase("SaM_42"), "sam_42");
  EXPECT_EQ(PlayerAdder::LowerCase("\xc3\x89TIENNE"), "\xc3\xa9tienne");  // Étienne
  EXPECT_EQ(PlayerAdder::LowerCase("\xd0\x98\xd0\xb2\xd0\xb0\xd0\x9d"),
            "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd");              // ИваН
  // Here the first byte changes as well, CE A9 to CF 89, so adjusting the last byte alone would
  // give the wrong letter.
  EXPECT_EQ(PlayerAdder::LowerCase("\xce\xa9"), "\xcf\x89");  // Ω
  // The euro sign has no lower case, and a lone FF is not valid UTF-8; both must pass through
  // unchanged, neither dropped nor replaced.
  EXPECT_EQ(PlayerAdder::LowerCase("\xe2\x82\xac\xff"), "\xe2\x82\xac\xff") << "other bytes stay as they are";
}

}  // namespace
