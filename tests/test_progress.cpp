// Player progress, the difficulty table, level flow with its analytics, and the sound switches, on the
// real game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BottleFactory.h"
#include "engine/AudioMixer.h"
#include "engine/Button.h"
#include "engine/FoundVector.h"
#include "engine/Image.h"
#include "engine/List.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/Analytics.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "scene/Scenes.h"
#include "ui/AudioController.h"
#include "ui/VibrateControl.h"

using namespace velmora;
using engine::AnalyticsEvent;

namespace {

// SettingsForLevel is called statically, so no scene or player is needed. The expected hidden flag
// is not plain divisibility: 15 and 30 are hidden, yet 6 is not, while 70 and 500 are hidden
// without being multiples of three.
TEST(DifficultyTable, RowsFollowTheBandsAndTheDivisibleByThreeRule) {
  struct Case {
    int level, bottles, inRow, slots, empty;
    float startY, gapY, scale;
    bool hidden;
  };
  // Levels 0 and 501 sit just outside the 1 to 500 run and both expect the five-bottle layout of
  // levels 6 and 15, differing from each other only in the hidden flag.
  const Case cases[] = {
      {1, 3, 4, 4, 1, 0.7f, -6, 1, false},
      {2, 4, 4, 4, 1, 0.7f, -6, 1, false},
      {6, 5, 4, 4, 2, 0.7f, -6, 1, false},
      {15, 5, 4, 4, 2, 0.7f, -6, 1, true},
      {16, 7, 4, 4, 2, 4.5f, -6, 1, false},
      {30, 7, 4, 4, 2, 4.5f, -6, 1, true},
      {31, 9, 5, 5, 2, 8.33f, -6, 1, false},
      {70, 11, 6, 5, 2, 13.15f, -6, 1, true},
      {150, 11, 6, 5, 2, 13.15f, -6, 1, true},
      {300, 13, 7, 6, 2, 14.81f, -6, 1, true},
      {500, 15, 8, 6, 2, 15.56f, -5.2f, 0.85f, true},
      {0, 5, 4, 4, 2, 0.7f, -6, 1, true},
      {501, 5, 4, 4, 2, 0.7f, -6, 1, false},
  };
  for (const Case& c : cases) {
    // The rows share the same assertions, so the trace is what tells which level failed.
    SCOPED_TRACE(c.level);
    const LevelSettings s = PlayerStat::SettingsForLevel(c.level);
    EXPECT_EQ(s.TotalBottleAmount, c.bottles);
    EXPECT_EQ(s.AmountInRow, c.inRow);
    EXPECT_EQ(s.ColumnAmount, 2);
    EXPECT_EQ(s.ElementAmount, c.slots);
    EXPECT_EQ(s.EmtyBottles, c.empty);
    EXPECT_EQ(s.StartPosition, engine::Vector3(16, c.startY, 0));
    EXPECT_EQ(s.GapBottle, engine::Vector2(32, c.gapY));
    EXPECT_EQ(s.Scale, c.scale);
    EXPECT_EQ(s.IsHideLVL, c.hidden);
  }
}

// Launch is separate from SetUp so that a test can write PlayerPrefs first and have the game start
// from them. The backend is a member, so it exists before SetUp runs and each test gets a new one.
class GameScene : public ::testing::Test {
 protected:
  // Analytics::Local() is reached statically, so events left by an earlier test are drained before
  // the exact-list comparisons.
  void SetUp() override { engine::Analytics::Local().TakeEvents(); }
  void TearDown() override {}
  // Returns void because ASSERT_NE needs that. Scenes are registered before scene 0 is loaded by
  // index, and the player is looked up only after the backend has stepped.
  void Launch() {
    RegisterScenes();
    engine::SceneManager::LoadNow(0);
    backend.Step(3);
    ASSERT_NE(PlayerStat::Player(), nullptr);
  }
  engine::HeadlessBackend backend;
};

TEST_F(GameScene, FirstLaunchStartsLevelOneWithSoundAndVibrationOn) {
  Launch();
  PlayerStat* p = PlayerStat::Player();
  EXPECT_EQ(p->CurrentLVL(), 1);
  EXPECT_EQ(p->BackTurnAmount(), 5);
  EXPECT_EQ(p->Money(), 0);
  EXPECT_EQ(p->BottleAmount(), 0);  // the wallet's spare prisons: none for a new player
  EXPECT_TRUE(p->PassedLVL().empty());
  EXPECT_EQ(engine::SceneManager::Current()->FindObjectOfType<BottleFactory>()->Bottles().size(), 3u);

  EXPECT_EQ(engine::PlayerPrefs::GetInt("vibrate"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sounds"), 1);
  EXPECT_TRUE(AudioController::I()->IsSoundOn());
  // Starts at a value that is neither on (0) nor muted (-80), so the check passes only if GetFloat
  // wrote to it.
  float level = -1;
  ASSERT_TRUE(engine::AudioMixer::Main().GetFloat("Sounds", level));
  EXPECT_EQ(level, 0);
  engine::Scene* scene = engine::SceneManager::Current();
  EXPECT_EQ(scene->Find("SoundButton")->GetComponent<engine::Image>()->sprite, "icon_sound_on");
  EXPECT_EQ(scene->Find("VibrationButton")->GetComponent<engine::Image>()->sprite, "icon_vibrate_on");

  // The sound button twice: muted, then back to 0 dB with the float slot stored beside the int flag.
  scene->Find("SoundButton")->GetComponent<engine::Button>()->Press();
  engine::AudioMixer::Main().GetFloat("Sounds", level);
  EXPECT_EQ(level, -80);
  EXPECT_EQ(scene->Find("SoundButton")->GetComponent<engine::Image>()->sprite, "icon_sound_off");
  scene->Find("SoundButton")->GetComponent<engine::Button>()->Press();
  engine::AudioMixer::Main().GetFloat("Sounds", level);
  EXPECT_EQ(level, 0);
  // The fallback of 5 differs from the expected 0, so this proves that a float was really stored.
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("Sounds", 5), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sounds"), 1);
  scene->Find("VibrationButton")->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("vibrate"), 0);
  EXPECT_EQ(scene->Find("VibrationButton")->GetComponent<engine::Image>()->sprite, "icon_vibrate_off");
}

// Level 3 is missing from the stored keys, so loading stops after 2. The steps add up to 10 + 20 =
// 30, and level 4's 40 are left out, although the current level is still 4.
TEST_F(GameScene, PassedLevelsLoadAsAnUnbrokenRun) {
  for (int lvl : {1, 2, 4}) {
    engine::PlayerPrefs::SetInt("pasedLVL" + std::to_string(lvl), lvl);
    engine::PlayerPrefs::SetInt("stepsOnLVL" + std::to_string(lvl), lvl * 10);
  }
  engine::PlayerPrefs::SetInt("currentLVL", 4);
  Launch();
  EXPECT_EQ(PlayerStat::Player()->PassedLVL(), (engine::List<int>{1, 2}));
  EXPECT_EQ(PlayerStat::Player()->TotalStepAmount(), 30);
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 4);
}

TEST_F(GameScene, LevelFlowReportsStartsCompletionsAndAbandonments) {
  engine::PlayerPrefs::SetInt("currentLVL", 9);
  Launch();
  LevelManager* manager = LevelManager::Instance();
  // TakeEvents empties the log as it returns it, so each later comparison sees only what happened
  // since the previous call.
  EXPECT_EQ(engine::Analytics::Local().TakeEvents(), (std::vector<AnalyticsEvent>{{"level_9", "Start", 1}}));

  manager->LoadLevel(4);  // from the level list while level 9 runs
  EXPECT_EQ(engine::Analytics::Local().TakeEvents(),
            (std::vector<AnalyticsEvent>{{"level_9", "Abadonment", 1}, {"level_4", "Start", 1}}));

  manager->LoadLevel(500);
  // Discards the events of the jump to 500, leaving only those of the completion for the next
  // check.
  engine::Analytics::Local().TakeEvents();
  PlayerStat::Player()->AddStep(7);
  manager->CompleteLevel();
  // Finishing level 500 wraps round to level 1, and the finished level is reported as complete
  // with no abandonment event.
  EXPECT_EQ(engine::Analytics::Local().TakeEvents(),
            (std::vector<AnalyticsEvent>{{"level_500", "Complete", 1}, {"level_1", "Start", 1}}));
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("currentLVL"), 1);
  // Within the session 500 is listed without its predecessors; the unbroken run is applied when
  // progress is loaded.
  EXPECT_EQ(PlayerStat::Player()->PassedLVL(), (engine::List<int>{500}));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("stepsOnLVL500"), 7);
  EXPECT_EQ(PlayerStat::Player()->TotalStepAmount(), 7);
  EXPECT_EQ(manager->GetLevelState(), LevelState::Start);
}

}  // namespace

#include <sstream>

#include "app/SimDriver.h"

namespace {

TEST(SimStart, DumpShowsLevelOneLaidOut) {
  std::ostringstream out, err;
  std::istringstream script("start\ndump\n");
  {
    velmora::sim::SimDriver driver(out, err);
    ASSERT_EQ(driver.Run(script), 0) << err.str();
  }
  engine::Json dump;
  std::string error;
  // Everything written to out must parse as one JSON value, so stray text from either command
  // would fail here.
  ASSERT_TRUE(engine::ParseJson(out.str(), dump, error)) << error;
  EXPECT_EQ(dump["level"], 1);
  EXPECT_EQ(dump["levelState"], "Start");
  EXPECT_EQ(dump["target"], 2);
  EXPECT_EQ(dump["backTurns"], 5);
  ASSERT_EQ(dump["colors"].size(), 2u);
  // The dump gives colours as numbers but slots as strings, hence the conversion.
  const std::string a = std::to_string(dump["colors"][0].get<int>());
  const std::string b = std::to_string(dump["colors"][1].get<int>());
  // Built from the dumped colours rather than fixed ids: colours 3 and 8 would give 8, 8, 3, 3.
  // Both filled bottles match, so each colour appears four times, one bottle's worth.
  const engine::Json filled = engine::Json::array({b, b, a, a});
  ASSERT_EQ(dump["bottles"].size(), 3u);
  EXPECT_EQ(dump["bottles"][0]["slots"], filled);
  EXPECT_EQ(dump["bottles"][1]["slots"], filled);
  EXPECT_EQ(dump["bottles"][2]["slots"], engine::Json::array({"_", "_", "_", "_"}));
  EXPECT_EQ(dump["bottles"][0]["right"], true);
  EXPECT_EQ(dump["bottles"][1]["right"], false);
  // The second bottle is one horizontal gap from the first: 16 - 32 = -16.
  EXPECT_NEAR(dump["bottles"][1]["pos"][0].get<float>(), -16, 1e-4);
  // With two columns the third bottle starts the next row: 0.7 - 6 = -5.3, compared with a
  // tolerance because of float rounding.
  EXPECT_NEAR(dump["bottles"][2]["pos"][1].get<float>(), -5.3f, 1e-4);
  EXPECT_EQ(dump["analytics"], engine::Json::parse(R"([["level_1","Start",1]])"));
}

}  // namespace
