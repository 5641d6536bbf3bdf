// The realtime database (embedded tree), the online data facade over it, and the score table.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "services/OnlineDataCore.h"
#include "services/PlayerAdder.h"
#include "ui/ScoresPanel.h"

using namespace velmora;
using engine::DatabasePath;
using engine::LocalRealtimeDatabase;
using engine::RealtimeDatabase;

namespace {

class Host : public engine::Component {};

class AdsListener : public engine::Component {
 public:
  void OnAdsType(std::string key) { keys.push_back(std::move(key)); }
  std::vector<std::string> keys;
};

// A scene with the facade over an in-memory embedded tree, stepped frame by frame.
class Online : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<LocalRealtimeDatabase>();
    local = owned.get();
    RealtimeDatabase::Use(std::move(owned));
    engine::Debug::AddSink(&log);
  }
  void TearDown() override {
    scene.reset();
    engine::Debug::RemoveSink(&log);
  }
  void Build() {
    scene = std::make_unique<engine::Scene>();
    core = scene->CreateObject("GameManagers")->AddComponent<OnlineDataCore>();
    host = scene->CreateObject("Host")->AddComponent<Host>();
    listener = scene->CreateObject("Ads")->AddComponent<AdsListener>();
    core->SubsribeToAdsUpdate(engine::Action<std::string>::Bind<&AdsListener::OnAdsType>(listener));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(engine::Time::kFixedStep);
  }

  LocalRealtimeDatabase* local = nullptr;
  std::unique_ptr<engine::Scene> scene;
  OnlineDataCore* core = nullptr;
  Host* host = nullptr;
  AdsListener* listener = nullptr;
  engine::MemoryLogSink log;
};

TEST(RealtimeKeys, RefusesWhatCannotBeOneKeyOfTheTree) {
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
  EXPECT_TRUE(RealtimeDatabase::ParseOutsideJson(std::string(32, '[') + std::string(32, ']'), value, error));
  EXPECT_FALSE(RealtimeDatabase::ParseOutsideJson(std::string(33, '[') + std::string(33, ']'), value, error));
  EXPECT_NE(error.find("deeper"), std::string::npos);
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(RealtimeDatabase::ParseOutsideJson("\"" + std::string(100, '[') + "\\\"\"", value, error));
  EXPECT_FALSE(RealtimeDatabase::ParseOutsideJson(std::string(100000, '{'), value, error));
}

TEST(UserDataRecord, JsonHasExactlyTheThreeMembersInOrderAndReadsBackSafely) {
  EXPECT_EQ(UserData("sam", 412, 37).ToJson(), R"({"userName":"sam","steps":412,"passedLVLs":37})");
  UserData out;
  std::string error;
  ASSERT_TRUE(UserData::FromJson(R"({"passedLVLs":3,"steps":9,"userName":"kim"})", out, error));
  EXPECT_EQ(out, UserData("kim", 9, 3));
  // A number that does not fit 32 bits, or of the wrong kind, keeps the default instead of wrapping.
  ASSERT_TRUE(UserData::FromJson(R"({"userName":"x","steps":4294967297,"passedLVLs":"7"})", out, error));
  EXPECT_EQ(out, UserData("x", 0, 0));
  EXPECT_FALSE(UserData::FromJson("[1]", out, error));
  EXPECT_FALSE(UserData::FromJson("{", out, error));
}

TEST_F(Online, ReadsCompleteOnALaterFrameNeverInsideTheStartingCall) {
  Build();
  core->SetScore("sam", 412, 37);
  bool taken = false;
  int answers = 0;
  host->StartRoutine(core->isLoginHave("sam", [&](bool t) {
    taken = t;
    ++answers;
  }));
  EXPECT_EQ(answers, 0);
  Frames(1);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(taken);
  EXPECT_EQ(engine::ToCompactJson(local->Get({"scores", "sam"})),
            R"({"userName":"sam","steps":412,"passedLVLs":37})");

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
  EXPECT_TRUE(local->Get({"scores"}).is_null());
  // The read of such a name fails: the routine ends without its callback.
  bool called = false;
  host->StartRoutine(core->isLoginHave("a/b", [&](bool) { called = true; }));
  Frames(2);
  EXPECT_FALSE(called);
}

TEST_F(Online, ProviderKeyReachesListenersInTextFormOnALaterFrame) {
  std::string error;
  ASSERT_TRUE(local->Set({"adtype"}, "\"second\"", error));
  Build();
  EXPECT_TRUE(listener->keys.empty());
  Frames(1);
  EXPECT_EQ(listener->keys, std::vector<std::string>{"second"});

  const std::pair<const char*, const char*> values[] = {
      {"3", "3"}, {"true", "true"}, {"2.5", "2.5"}, {"\"tellix\"", "tellix"}};
  for (const auto& [json, text] : values) {
    listener->keys.clear();
    ASSERT_TRUE(local->Set({"adtype"}, json, error));
    EXPECT_TRUE(listener->keys.empty()) << "told inside the write";
    Frames(1);
    EXPECT_EQ(listener->keys, std::vector<std::string>{text});
  }
  // Removed: nothing is told; unsubscribed: no longer told.
  listener->keys.clear();
  ASSERT_TRUE(local->Set({"adtype"}, "null", error));
  Frames(1);
  EXPECT_TRUE(listener->keys.empty());
  core->UnbsribeToAdsUpdate(engine::Action<std::string>::Bind<&AdsListener::OnAdsType>(listener));
  ASSERT_TRUE(local->Set({"adtype"}, "\"first\"", error));
  Frames(1);
  EXPECT_TRUE(listener->keys.empty());
}

TEST_F(Online, AdsSettingsAnswerTheStoredKeyOrTellix) {
  Build();
  std::vector<std::string> answers;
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
  core->SetScore("zed", 5, 2);
  core->SetScore("amy", 50, 9);
  std::string error;
  ASSERT_TRUE(local->Set({"scores", "bad"}, "[1,2]", error));
  std::vector<UserData> records;
  host->StartRoutine(core->GetScoreDataAll([&](const std::vector<UserData>& r) { records = r; }));
  Frames(1);
  EXPECT_EQ(records, (std::vector<UserData>{{"amy", 50, 9}, {"zed", 5, 2}}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"bad\""));
}

TEST(LocalTree, KeepsTheTreeInItsFileAcrossLaunchesAndSkipsBrokenRows) {
  const std::string path = engine::Application::dataPath() + "/tree-test.sqlite";
  std::filesystem::remove(path);
  std::string error;
  {
    LocalRealtimeDatabase db(path);
    ASSERT_TRUE(db.IsOnDisk());
    ASSERT_TRUE(db.Set({"scores", "sam"}, R"({"userName":"sam","steps":1,"passedLVLs":1})", error));
    ASSERT_TRUE(db.Set({"adtype"}, "\"tellix\"", error));
    db.SetPersistenceEnabled(false);
    ASSERT_TRUE(db.Set({"adtype"}, "\"memory only\"", error));
  }
  {
    LocalRealtimeDatabase db(path);
    EXPECT_EQ(db.Get({"adtype"}), "tellix");
    EXPECT_EQ(db.Get({"scores", "sam", "steps"}), 1);
    EXPECT_FALSE(db.Set({"scores", "x"}, "{", error)) << "broken JSON writes nothing";
    EXPECT_FALSE(db.Set({"a.b"}, "1", error));
    EXPECT_TRUE(db.Get({"scores", "x"}).is_null());
  }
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
    reads_.push_back({read, engine::Time::frameCount()});
    return read;
  }
  void SetRawJson(const DatabasePath&, const std::string&) override {}
  engine::ListenerId AddValueListener(const DatabasePath&, engine::ValueListener) override { return 1; }
  void RemoveValueListener(engine::ListenerId) override {}
  void SetPersistenceEnabled(bool) override {}
  void Poll() override {
    for (auto it = reads_.begin(); it != reads_.end();) {
      if (it->second < engine::Time::frameCount()) {
        it->first->Fail();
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
    if (!prefsFile.empty()) ok = driver.OpenPrefs(prefsFile, error);
  }
  int Run(const std::string& script) {
    std::istringstream in(script);
    const int status = driver.Run(in);
    std::istringstream lines(out.str());
    printed.clear();
    for (std::string line; std::getline(lines, line);) printed.push_back(Json::parse(line));
    return status;
  }
  Json Ui(size_t line, const std::string& name) const { return printed.at(line)["ui"][name]; }

  std::ostringstream out, err;
  velmora::sim::SimDriver driver{out, err};
  bool ok = true;
  std::vector<Json> printed;
};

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
  ASSERT_EQ(game.printed.size(), 5u);
  EXPECT_TRUE(game.Ui(0, "LoginForm")["active"]);
  EXPECT_FALSE(game.Ui(1, "LoginForm")["active"]);
  EXPECT_EQ(game.printed[1]["prefs"]["login"], Json({{"string", "sam"}}));
  EXPECT_EQ(engine::ToCompactJson(game.printed[2]), R"({"userName":"sam","steps":0,"passedLVLs":0})");
  EXPECT_EQ(engine::ToCompactJson(game.printed[3]), R"({"userName":"sam","steps":3,"passedLVLs":1})");
  EXPECT_EQ(game.printed[4]["level"], 2);
}

TEST(LoginForm, RefusesTakenEmptyAndUnusableLoginsAndStaysOpen) {
  Launch game;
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
    EXPECT_TRUE(game.Ui(i, "LoginForm")["active"]) << i;
    EXPECT_FALSE(game.printed[i]["prefs"].contains("login")) << i;
  }
  EXPECT_EQ(game.printed[1]["alerts"], Json::array());
  EXPECT_EQ(game.printed[2]["alerts"], Json::array());
  EXPECT_EQ(game.printed[3]["steps"], 5) << "the other player's record is untouched";
}

TEST(LoginForm, LaterHidesItForThisRunOnlyAndNoRecordIsWrittenWithoutALogin) {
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
    EXPECT_TRUE(first.printed[2].is_null());
  }
  {
    Launch second(prefs);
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

TEST(ScoresTable, RanksByPassedLevelsThenStepsAndKeepsTheOwnRowBelowTheTop) {
  using Row = ScoresPanel::Row;
  const std::vector<UserData> records = {{"a", 50, 3}, {"b", 10, 3}, {"c", 5, 9}, {"me", 1, 1}, {"d", 7, 3}};
  EXPECT_EQ(ScoresPanel::Rank(records, "me", 10), (std::vector<Row>{{1, {"c", 5, 9}, false},
                                                                    {2, {"d", 7, 3}, false},
                                                                    {3, {"b", 10, 3}, false},
                                                                    {4, {"a", 50, 3}, false},
                                                                    {5, {"me", 1, 1}, true}}));
  EXPECT_EQ(ScoresPanel::Rank(records, "me", 2),
            (std::vector<Row>{{1, {"c", 5, 9}, false}, {2, {"d", 7, 3}, false}, {5, {"me", 1, 1}, true}}));
  EXPECT_EQ(ScoresPanel::Rank(records, "", 1), (std::vector<Row>{{1, {"c", 5, 9}, false}}));
  EXPECT_EQ(ScoresPanel::RowText({5, {"me", 1, 1}, true}), "5. me   1 level, 1 step (you)");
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
  EXPECT_FALSE(game.Ui(1, "ScoresPanel.Status")["active"]);
  EXPECT_EQ(game.Ui(1, "ScoresPanel.Row0")["text"], "1. ann   12 levels, 90 steps");
  EXPECT_EQ(game.Ui(1, "ScoresPanel.Row1")["text"], "2. sam   4 levels, 40 steps (you)");
  EXPECT_FALSE(game.Ui(1, "ScoresPanel.Row2")["active"]);
  EXPECT_FALSE(game.Ui(2, "ScoresPanel")["active"]);
  EXPECT_TRUE(game.Ui(2, "MainMenu")["active"]);

  Launch offline;
  RealtimeDatabase::Use(std::make_unique<OfflineDatabase>());
  ASSERT_EQ(offline.Run("start\npress LoginLater\npress MenuOpenButton\npress ScoresButton\ndump\n"), 0)
      << offline.err.str();
  EXPECT_EQ(offline.Ui(0, "ScoresPanel.Status")["text"], "Scores are not available offline");
  EXPECT_FALSE(offline.Ui(0, "ScoresPanel.Row0")["active"]);
}

TEST(LoginForm, LowerCaseCoversLatinGreekAndCyrillicLetters) {
  EXPECT_EQ(PlayerAdder::LowerCase("SaM_42"), "sam_42");
  EXPECT_EQ(PlayerAdder::LowerCase("\xc3\x89TIENNE"), "\xc3\xa9tienne");  // Étienne
  EXPECT_EQ(PlayerAdder::LowerCase("\xd0\x98\xd0\xb2\xd0\xb0\xd0\x9d"),
            "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd");              // ИваН
  EXPECT_EQ(PlayerAdder::LowerCase("\xce\xa9"), "\xcf\x89");  // Ω
  EXPECT_EQ(PlayerAdder::LowerCase("\xe2\x82\xac\xff"), "\xe2\x82\xac\xff") << "other bytes stay as they are";
}

}  // namespace
