// Operations that write several preference keys store them in one commit, so a kill at any moment
// keeps all of an operation or none of it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/BottleController.h"
#include "core/DoorCloser.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "progression/GameDataManager.h"
#include "progression/NextLVLControll.h"
#include "progression/PlayerStat.h"
#include "scene/HeadlessGame.h"
#include "tests/support/TestRuntime.h"

using namespace velmora;
using engine::PlayerPrefs;

namespace {

// Drives whole game operations on a headless backend and compares the store's commit counter
// before and after. A test seeds preferences, StartAt boots the game on them, Press and Solve act
// on the running scene, and the results are read back from PlayerPrefs. Press, Solve and StartAt
// need the backend that SetUp creates. The preferences are shared through static calls, so every
// relaunch inside a test goes through SetUp before new values are written.
class StoreCommits : public ::testing::Test {
 public:
  void SetUp() override {
    // The old backend is destroyed before the relaunch and the new one is built after it, so two
    // never exist together. After an explicit TearDown this reset does nothing.
    backend.reset();
    velmora::test::Relaunch();  // tests call SetUp again for a fresh launch
    backend = std::make_unique<engine::HeadlessBackend>();
    SimResetAnalytics();
  }
  void TearDown() override { backend.reset(); }
  // Both keys are written before SimStart, so the game boots with them. The stock of 2 gives the
  // extra-bottle case one to spend: 2 becomes 1.
  void StartAt(int level) {
    PlayerPrefs::SetInt("currentLVL", level);
    PlayerPrefs::SetInt("BottleAmount", 2);
    std::string error;
    // The callback lets SimStart run single frames while the game is starting.
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
    backend->Step(1);
  }
  engine::GameObject* Obj(const std::string& name) const {
    return engine::SceneManager::Current()->FindIncludingInactive(name);
  }
  // Calls the button component directly, with no pointer input, then runs one frame so that work
  // left to the next frame is also done before the caller checks.
  void Press(const std::string& name) {
    engine::GameObject* o = Obj(name);
    ASSERT_TRUE(o && o->GetComponent<engine::Button>()) << name;
    o->GetComponent<engine::Button>()->Press();
    backend->Step(1);
  }
  // Fires the event for a finished board without pouring anything, so a win needs no knowledge of
  // the level's layout.
  void Solve() {
    engine::SceneManager::Current()->FindObjectOfType<BottleController>()->_onAllFilled.Invoke();
    backend->Step(1);
  }
  std::unique_ptr<engine::HeadlessBackend> backend;
};

// Each case gets its own launch. Preparation runs first, then the counter is read, then the
// operation must raise it by exactly one.
TEST_F(StoreCommits, EveryOperationOnSeveralKeysIsOneCommit) {
  struct Case {
    const char* name;
    int level;
    std::function<void(StoreCommits&)> before;  // not counted
    std::function<void(StoreCommits&)> operation;
    std::function<void()> check;
  } cases[] = {
      {"the next-level button after a win", 3,
       [](StoreCommits& t) {
         t.Solve();
         t.Press("PrizeNextButton");
       },
       [](StoreCommits& t) { t.Press("NextLevelButton"); },
       [] {
         EXPECT_EQ(PlayerPrefs::GetInt("money"), 30);
         // The same key must answer as an integer and as a float, 30 either way.
         EXPECT_EQ(PlayerPrefs::GetFloat("money"), 30.0f);
         EXPECT_EQ(PlayerPrefs::GetInt("pasedLVL3"), 3);
         EXPECT_TRUE(PlayerPrefs::HasKey("stepsOnLVL3"));
         EXPECT_EQ(PlayerPrefs::GetInt("currentLVL"), 4);
       }},
      {"a prize won by an advertisement", 5, [](StoreCommits& t) { t.Solve(); },
       [](StoreCommits& t) { t.Obj("LevelCompletePanel")->GetComponent<NextLVLControll>()->GetAdsPrize(); },
       [] {
         EXPECT_EQ(PlayerPrefs::GetInt("last_prize_lvl_refs"), 5);
         // The prize may be coins or a race, so either one satisfies the check.
         EXPECT_TRUE(PlayerPrefs::GetInt("money") > 0 || PlayerPrefs::GetInt("RaceIndex") > 0);
       }},
      {"a race selected", 2, nullptr,
       [](StoreCommits&) { GameDataManager::Instance()->SetSelectedRace(2, PrisonerGender::Female); },
       [] {
         EXPECT_EQ(PlayerPrefs::GetInt("RaceIndex"), 2);
         EXPECT_EQ(PlayerPrefs::GetInt("Gender"), 1);
       }},
      {"an extra bottle from a spare prison", 2, nullptr,
       [](StoreCommits& t) { t.Press("ExtraBottleButton"); },
       [] {
         EXPECT_EQ(PlayerPrefs::GetInt("BottleAmount"), 1);
         EXPECT_EQ(PlayerPrefs::GetString("BottleAddedOnLVL2"), "true");
       }},
      {"a restart", 2, nullptr, [](StoreCommits& t) { t.Press("RestartButton"); },
       [] {
         EXPECT_EQ(PlayerPrefs::GetString("BottleAddedOnLVL2"), "false");
         EXPECT_EQ(PlayerPrefs::GetInt("backTurnAmount"), 5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartAt(c.level);
    // A case without preparation passes nullptr, which makes an empty std::function that tests
    // false here.
    if (c.before) c.before(*this);
    // Read only now, so commits made by the launch and the preparation stay out of the count.
    const unsigned long long before = PlayerPrefs::Store().Commits();
    c.operation(*this);
    // A second commit would leave a moment between the two where a kill keeps half the operation;
    // no commit would mean that nothing was stored.
    EXPECT_EQ(PlayerPrefs::Store().Commits(), before + 1);
    EXPECT_FALSE(PlayerPrefs::Store().InBatch());
    c.check();
  }
}

TEST_F(StoreCommits, APlayerIsToldOnceThatProgressCannotBeSaved) {
  const std::string folder = testing::TempDir() + "velmora-no-such-folder";
  // The store is replaced after SetUp and before StartAt, so the game already boots on the
  // unusable one.
  PlayerPrefs::Use(engine::PreferencesStore::Open(folder + "/prefs.db"));
  ASSERT_FALSE(PlayerPrefs::Store().Problem().empty());
  StartAt(2);
  engine::GameObject* notice = engine::SceneManager::Current()->Find("SaveWarning");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(
      engine::SceneManager::Current()->Find("SaveWarning.Text")->GetComponent<engine::Text>()->text,
      "Progress cannot be saved: the save file cannot be used (the folder " + folder + " does not exist)");
  Press("SaveWarning");
  backend->Step(30);
  // The pointer from before the press is used again, so the notice has to be hidden, not
  // destroyed.
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("currentLVL"), 2);  // the game plays on in memory

  // A store that works shows nothing.
  TearDown();
  SetUp();
  StartAt(2);
  // Obj also finds inactive objects, which is needed because the notice is expected to exist but
  // be hidden.
  EXPECT_FALSE(Obj("SaveWarning")->activeSelf());
}

}  // namespace
