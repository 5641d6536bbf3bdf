// The realtime database (embedded tree), the online data facade over it, and the score table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "services/OnlineDataCore.h"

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
    engine::Time::Reset();
    auto owned = std::make_unique<LocalRealtimeDatabase>();
    local = owned.get();
    RealtimeDatabase::Use(std::move(owned));
    engine::Debug::AddSink(&log);
  }
  void TearDown() override {
    scene.reset();
    engine::Debug::RemoveSink(&log);
    RealtimeDatabase::Use(nullptr);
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
      {"sam", true}, {"Sam Smith-2_x", true}, {"\xc3\xa9t\xc3\xa9", true}, {std::string(768, 'a'), true},
      {"", false}, {"a/b", false}, {"a.b", false}, {"a#b", false}, {"a$b", false}, {"a[b", false},
      {"a]b", false}, {"tab\there", false}, {std::string("nul\0x", 5), false}, {"del\x7f", false},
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
  EXPECT_EQ(engine::ToCompactJson(local->Get({"scores", "sam"})), R"({"userName":"sam","steps":412,"passedLVLs":37})");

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

  const std::pair<const char*, const char*> values[] = {{"3", "3"}, {"true", "true"}, {"2.5", "2.5"},
                                                        {"\"tellix\"", "tellix"}};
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
