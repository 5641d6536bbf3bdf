// Counters read from the preferences store at their extremes: the game's rules hold for every value a
// player can reach, the rest saturates, no reward is negative and nothing wrapped is stored back.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "progression/Rewarder.h"
#include "scene/Scenes.h"
#include "ui/LVLsPanel.h"

using namespace velmora;
using engine::PlayerPrefs;

namespace {

// Boots the registered scenes on extreme stored integers and checks what the game makes of them.
// Tests write preferences first, then call Launch, then act through the player, wallet, reward and
// level objects. Results are mostly compared twice, in the live object and in the preferences,
// because a value may be right in memory and still be stored wrongly. The order matters: values
// written after Launch would miss the startup rules under test.
class StoredValues : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void Reset() {}
  void Launch() {
    RegisterScenes();
    engine::SceneManager::LoadNow(0);
    backend.Step(3);
    // The tests dereference the player straight after Launch, so its absence is reported here.
    ASSERT_NE(PlayerStat::Player(), nullptr);
  }
  engine::HeadlessBackend backend;
};

// In these rows a stored value of 5 or less, negatives included, comes up as 5, and a value near
// INT_MAX stops there instead of wrapping.
TEST_F(StoredValues, BackTurnsRefillByTheRuleAndSaturateAtTheLimits) {
  const std::pair<int, int> cases[] = {
      {0, 5}, {3, 5}, {5, 5}, {7, 9}, {-4, 5}, {INT_MIN, 5}, {INT_MAX - 5, INT_MAX}, {INT_MAX, INT_MAX},
  };
  for (const auto& [stored, refilled] : cases) {
    SCOPED_TRACE(stored);
    Reset();
    PlayerPrefs::SetInt("backTurnAmount", stored);
    Launch();
    EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), refilled);
    // The refilled amount must also have been written back during the launch.
    EXPECT_EQ(PlayerPrefs::GetInt("backTurnAmount"), refilled);
    PlayerStat::Player()->RemoveBackTurn();
    EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), refilled - 1);
  }
  Reset();
  PlayerPrefs::SetInt("backTurnAmount", INT_MIN);
  Launch();
  // The sum is just INT_MIN, evaluated without overflow. The launch has refilled the counter to 5,
  // and the refused change leaves it at 5.
  PlayerStat::Player()->AddBackTurn(INT_MIN + 5 - 5);  // refused like every change below −1
  // Six removals walk 5, 4, 3, 2, 1, 0, -1, which ends exactly on the lowest value allowed.
  for (int i = 0; i < 6; ++i) PlayerStat::Player()->RemoveBackTurn();
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), -1);
}

// The rewards in the table repeat every five levels from 10 to 50, also below zero: 501 pays 10
// like level 1, and -5 pays 50 like 0. From 500 upward the next level is 1, so INT_MAX is never
// incremented.
TEST_F(StoredValues, ACompletionMovesToTheNextLevelOrToOneWithoutOverflowAndPaysNoNegativeReward) {
  struct Case {
    int stored;
    int next;
    int reward;
  } cases[] = {
      {1, 2, 10},
      {3, 4, 30},
      {5, 6, 50},
      {499, 500, 40},
      {500, 1, 50},
      {501, 1, 10},
      {INT_MAX, 1, 20},
      {0, 1, 50},
      {-3, -2, 20},
      {-5, -4, 50},
      {INT_MIN, INT_MIN + 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Reset();
    PlayerPrefs::SetInt("currentLVL", c.stored);
    Launch();
    ASSERT_EQ(PlayerStat::Player()->CurrentLVL(), c.stored);
    ASSERT_NE(Rewarder::Instance(), nullptr);
    // Checked before CompleteLevel, which moves the current level on and with it the reward.
    EXPECT_EQ(Rewarder::Instance()->ColculateReward(), c.reward);
    LevelManager::Instance()->CompleteLevel();
    EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), c.next);
    EXPECT_EQ(PlayerPrefs::GetInt("currentLVL"), c.next);
    // The key carries the completed level, not the next one, so -3 is stored under "pasedLVL-3".
    EXPECT_EQ(PlayerPrefs::GetInt("pasedLVL" + std::to_string(c.stored)), c.stored);
  }
}

TEST_F(StoredValues, CoinsPrisonsAndStepsSaturate) {
  PlayerPrefs::SetInt("money", 2147483640);
  PlayerPrefs::SetInt("BottleAmount", INT_MIN);
  for (int level : {1, 2}) PlayerPrefs::SetInt("pasedLVL" + std::to_string(level), level);
  PlayerPrefs::SetInt("stepsOnLVL1", INT_MAX);
  PlayerPrefs::SetInt("stepsOnLVL2", 5);
  PlayerPrefs::SetInt("currentLVL", 3);
  Launch();
  GameDataManager* wallet = GameDataManager::Instance();
  ASSERT_NE(wallet, nullptr);
  // Only 7 coins fit below INT_MAX, so adding 30 must stop at the limit.
  wallet->AddCoins(30);
  EXPECT_EQ(wallet->GetCoins(), INT_MAX);
  EXPECT_EQ(PlayerPrefs::GetInt("money"), INT_MAX);
  // Three spends are needed to reach the lower limit: INT_MAX falls to 0, then to -INT_MAX, one
  // above INT_MIN, and the third saturates.
  wallet->SpendCoins(INT_MAX);
  wallet->SpendCoins(INT_MAX);
  wallet->SpendCoins(INT_MAX);
  EXPECT_EQ(wallet->GetCoins(), INT_MIN);
  // One less than INT_MIN would wrap to a huge positive stock, so the count has to stay put.
  wallet->UsePrison();
  EXPECT_EQ(wallet->GetPrison(), INT_MIN);
  EXPECT_EQ(PlayerPrefs::GetInt("BottleAmount"), INT_MIN);

  PlayerStat* player = PlayerStat::Player();
  // INT_MAX steps on level 1 plus 5 on level 2 would overflow a plain int sum.
  EXPECT_EQ(player->TotalStepAmount(), INT_MAX);
  // The level's own count is stored exactly as 4 even though the total is already at its limit.
  player->AddStep(4);
  LevelManager::Instance()->CompleteLevel();
  EXPECT_EQ(player->TotalStepAmount(), INT_MAX);
  EXPECT_EQ(PlayerPrefs::GetInt("stepsOnLVL3"), 4);
}

// Level 5 sits at one end of the scroll range and 505 at the other; the extremes must still give a
// finite position.
TEST_F(StoredValues, TheLevelListScrollsToAnyStoredLevel) {
  EXPECT_FLOAT_EQ(LVLsPanel::ScrollPositionFor(5), 1.0f);
  EXPECT_FLOAT_EQ(LVLsPanel::ScrollPositionFor(505), 0.0f);
  for (int level : {INT_MIN, INT_MAX}) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(std::isfinite(LVLsPanel::ScrollPositionFor(level)));
    Reset();
    PlayerPrefs::SetInt("currentLVL", level);
    Launch();
    engine::Scene* scene = engine::SceneManager::Current();
    // The order counts: the menu is opened first, and the list button is looked up only after that
    // press.
    for (const char* button : {"MenuOpenButton", "LevelListButton"}) {
      ASSERT_NE(scene->Find(button), nullptr) << button;
      scene->Find(button)->GetComponent<engine::Button>()->Press();
    }
    backend.Step(2);
    EXPECT_NE(scene->Find("LevelListPanel"), nullptr);
    EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), level);
  }
}

}  // namespace
