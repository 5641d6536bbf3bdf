// The heads-up display, the menus and level list, the message panel, the splash and the level-complete
// panel with its prize track, played through the real game scene on the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "core/BottleController.h"
#include "core/DoorCloser.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/Analytics.h"
#include "presentation/GameAssetsManager.h"
#include "presentation/PrisonerShopDatabase.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/NextLVLControll.h"
#include "progression/PlayerStat.h"
#include "scene/HeadlessGame.h"
#include "tests/support/TestRuntime.h"
#include "ui/Alert.h"
#include "ui/LVLsPanel.h"
#include "ui/LVLsUIelement.h"

using namespace velmora;

namespace {

// Plays the game's screens without a window: a test stores preferences, starts the real scene,
// presses buttons by object name and compares what is shown with what the wallet and player hold.
// SetUp prepares a launch and StartGame performs it, so preferences that the launch must find are
// written between the two. Time moves only when the backend is stepped, which Press, Solve and
// Advance do. Tests that loop over cases call SetUp and TearDown themselves for each case. The
// last test leaves the rig aside and drives the simulator with a text script.
class HudRig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink is handed over by address, so TearDown has to take it out again before the fixture
    // and its log are destroyed.
    engine::Debug::AddSink(&log);
    // The previous backend goes before the relaunch and a new one is made after it. On the first
    // call the pointer is empty and the reset does nothing.
    backend.reset();
    velmora::test::Relaunch();  // tests call SetUp again for a fresh launch
    backend = std::make_unique<engine::HeadlessBackend>();
    SimResetAnalytics();
  }
  void TearDown() override {
    // Dropped while the sink is still attached, so anything logged during the backend's
    // destruction can still reach the log. A second call after a loop's own TearDown finds the
    // pointer empty.
    backend.reset();
    engine::Debug::RemoveSink(&log);
  }

  void StartGame() {
    std::string error;
    // The start-up code gets its frames through this callback, so the same backend drives both the
    // launch and the test.
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
    backend->Step(1);
    player = PlayerStat::Player();
    wallet = GameDataManager::Instance();
    ASSERT_TRUE(player && wallet && LevelManager::Instance() && Alert::Instance());
    // The returned events are discarded, which leaves out whatever the launch itself recorded.
    engine::Analytics::Local().TakeEvents();
  }
  // A level counted as passed in this run, the way the level-complete button records it.
  void Pass(int level) {
    // NextLVL takes no argument and works on the current level, so the level to be passed has to
    // be set first.
    player->setCurrentLVL(level);
    player->NextLVL();
  }

  engine::GameObject* Obj(const std::string& name) const {
    // The search includes inactive objects, because most checks here ask about panels that may be
    // hidden. A missing name fails the test but still returns null, so callers have to cope with
    // null.
    engine::GameObject* o = engine::SceneManager::Current()->FindIncludingInactive(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  bool Shown(const std::string& name) const {
    engine::GameObject* o = Obj(name);
    // Asks about the whole hierarchy: an object that is switched on under a hidden parent counts
    // as not shown.
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const std::string& name) const {
    engine::GameObject* o = Obj(name);
    // The placeholder strings make a missing object or label appear as a readable mismatch instead
    // of a crash.
    if (!o) return "<none>";
    if (auto* t = o->GetComponent<engine::Text>()) return t->text;
    // Buttons usually carry their caption on a child, so the children are searched once the object
    // itself has no text.
    auto* t = o->GetComponentInChildren<engine::Text>(true);
    return t ? t->text : "<no text>";
  }
  void Press(const std::string& name) {
    engine::GameObject* o = Obj(name);
    ASSERT_TRUE(o && o->GetComponent<engine::Button>()) << name;
    o->GetComponent<engine::Button>()->Press();
    // One frame is run so that work the press leaves for the next frame is done before the test
    // looks.
    backend->Step(1);
  }
  // Rounds up to whole frames at 60 per second, so 0.35 s is 21 frames. The small subtraction
  // keeps a product that lands a hair above a whole number from costing an extra frame.
  void Advance(double seconds) { backend->Step(static_cast<int>(std::ceil(seconds * 60 - 1e-6))); }

  void OpenLevelList() {
    Press("MenuOpenButton");
    Press("LevelListButton");
  }
  // Looked up anew on each call, because every launch builds another scene and a kept pointer
  // would outlive its panel. The object must exist, as the result is used without a null check.
  LVLsPanel* List() const { return Obj("LevelListPanel")->GetComponent<LVLsPanel>(); }
  NextLVLControll* Panel() const { return Obj("LevelCompletePanel")->GetComponent<NextLVLControll>(); }
  // Through the prize face the way a player skips it.
  void ReachWellDone() {
    // Three situations are covered: the whole gift, whose small button appears only after a delay,
    // the partial gift, whose button is there at once, and no prize face, where nothing needs
    // pressing.
    if (Shown("PrizeFull")) {
      Advance(NextLVLControll::SMALL_BUTTON_DELAY + 0.1);
      Press("PrizeNextSmallButton");
    } else if (Shown("PrizeNextButton")) {
      Press("PrizeNextButton");
    }
  }
  void Solve() {
    // Fires the "all filled" event directly, so the level-complete path runs without the board
    // being solved by moves.
    engine::SceneManager::Current()->FindObjectOfType<BottleController>()->_onAllFilled.Invoke();
    backend->Step(1);
  }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::HeadlessBackend> backend;
  // Both pointers are borrowed from the running game and set by StartGame; after a relaunch they
  // must be fetched again before use.
  PlayerStat* player = nullptr;
  GameDataManager* wallet = nullptr;
};

// ---- Level list

TEST_F(HudRig, LevelListCanChooseUpToOnePastThePassedCountAndMarksEveryPassedLevel) {
  struct Case {
    std::vector<int> passed;
    int lastChoosable;
  };
  const Case cases[] = {
      {{}, 1}, {{1, 2, 3}, 4}, {{1, 5}, 3},  // counted, not the highest: 5 is marked but locked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.passed));
    SetUp();
    StartGame();
    for (int level : c.passed) Pass(level);
    OpenLevelList();

    // A set is enough for the marker check, while the lock check uses the count. With levels 1 and
    // 5 passed the count is 2, so level 3 is the last one open.
    const std::set<int> passed(c.passed.begin(), c.passed.end());
    const auto& entries = List()->Elements();
    ASSERT_EQ(entries.size(), 500u);
    for (size_t i = 0; i < entries.size(); ++i) {
      const int level = static_cast<int>(i) + 1;
      const std::string name = "Level." + std::to_string(level);
      LVLsUIelement* e = entries[i].Get();
      ASSERT_TRUE(e);
      ASSERT_EQ(e->Level(), level);
      ASSERT_EQ(e->gameObject()->name(), name);
      EXPECT_EQ(e->_text->text, std::to_string(level));
      EXPECT_EQ(e->_button->interactable, level <= c.lastChoosable) << name;
      EXPECT_EQ(e->_passedMarker->activeSelf(), passed.count(level) == 1) << name;
    }
    // A locked entry ignores the press: nothing starts and the list stays open.
    const int running = player->CurrentLVL();
    // The first locked entry is the sharpest test of the boundary: for three passed levels that is
    // entry 5.
    Press("Level." + std::to_string(c.lastChoosable + 1));
    EXPECT_EQ(player->CurrentLVL(), running);
    EXPECT_TRUE(Shown("LevelListPanel"));
    TearDown();
  }
}

TEST_F(HudRig, OpeningTheListAgainRebuildsItWith500FreshEntries) {
  StartGame();
  OpenLevelList();
  engine::GameObject* first = List()->Elements().front()->gameObject();
  // The reference turns false once its object is destroyed, which lets the test notice the old
  // entry's end without touching freed memory.
  engine::Ref<engine::GameObject> firstRef(first);
  Press("LevelListCloseButton");
  Pass(1);  // the second opening must show progress made in between
  OpenLevelList();

  EXPECT_FALSE(firstRef);
  engine::GameObject* content = Obj("LevelList.Content");
  EXPECT_EQ(content->childCount(), 500u);
  EXPECT_EQ(List()->Elements().size(), 500u);
  // Counting by name catches entries left over from the first opening, which would show up as a
  // second "Level.500".
  EXPECT_EQ(engine::SceneManager::Current()->FindAllIncludingInactive("Level.500").size(), 1u);
  EXPECT_TRUE(Obj("Level.1.Passed")->activeSelf());
  EXPECT_TRUE(Obj("Level.2")->GetComponent<engine::Button>()->interactable);
}

TEST_F(HudRig, TheListScrollsToTheCurrentLevelOnTheFrameAfterItOpens) {
  struct Case {
    int level;
    float wanted;  // what the list asks for
    float shown;   // what the scroll view can show
  };
  // The values fit 1 - (level - 5) / 500. Level 1 gives 1.008, beyond the top, so the view shows
  // 1.0; level 255 gives exactly 0.5.
  const Case cases[] = {{1, 1.008f, 1.0f}, {5, 1.0f, 1.0f}, {255, 0.5f, 0.5f}, {500, 0.01f, 0.01f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(LVLsPanel::ScrollPositionFor(c.level), c.wanted, 1e-6);
    SetUp();
    engine::PlayerPrefs::SetInt("currentLVL", c.level);
    StartGame();
    Press("MenuOpenButton");
    auto* scroll = Obj("LevelList.View")->GetComponent<engine::ScrollRect>();
    // A position that none of the cases ends at, so it is clear whether the scroll has moved.
    scroll->SetVerticalNormalizedPosition(0.25f);
    // Pressed on the component and not through Press, which would run the very frame whose effect
    // is being separated here.
    Obj("LevelListButton")->GetComponent<engine::Button>()->Press();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition, 0.25f);  // the entries exist, the scroll waits
    backend->Step(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition, c.shown, 1e-6);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition, 0);
    TearDown();
  }
}

// ---- Message panel and splash

TEST_F(HudRig, ASecondMessageReplacesTheFirstAndClosesOneSecondAfterItself) {
  StartGame();
  Alert* alert = Alert::Instance();
  alert->ShowAlert("Not enough money");
  EXPECT_TRUE(Shown("AlertPanel"));
  Advance(0.5);
  alert->ShowAlert("Ad is not ready");
  EXPECT_EQ(TextOf("AlertText"), "Ad is not ready");
  Advance(0.6);  // past the first message's second
  EXPECT_TRUE(Shown("AlertPanel"));
  // Now 57 frames, or 0.95 s, after the second message. The next 6 frames take it to 1.05 s, past
  // its own second.
  Advance(0.35);
  EXPECT_TRUE(Shown("AlertPanel"));
  Advance(0.1);
  EXPECT_FALSE(Shown("AlertPanel"));
  EXPECT_EQ(alert->TakeShownMessages(), (std::vector<std::string>{"Not enough money", "Ad is not ready"}));
}

TEST(AlertAlone, AMissingPanelIsLoggedAndTheCallReturns) {
  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  engine::Scene scene;
  Alert* alert = nullptr;
  // Only the Alert component is created, with no panel assigned to it, so the call meets the unset
  // field.
  scene.Build([&] { alert = scene.CreateObject("Alert")->AddComponent<Alert>(); });
  alert->ShowAlert("Not enough money");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "_panel"));
  // A message that could not be displayed must not be listed as shown.
  EXPECT_TRUE(alert->TakeShownMessages().empty());
  engine::Debug::RemoveSink(&log);
}

TEST_F(HudRig, SplashHoldsTwoSecondsThenFadesOverTwoAndIsDestroyed) {
  StartGame();
  auto alpha = [this] { return Obj("Splash")->GetComponent<engine::Image>()->color.a; };
  // Starting the game has already used some frames, so the waits are worked out from the clock to
  // reach fixed moments.
  Advance(1.9 - engine::Time::time());
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
  Advance(3.0 - engine::Time::time());
  // At 3.0 s the fade from 2 to 4 s is half done. One frame changes the alpha by about 0.008, so
  // the tolerance allows for roughly three frames.
  EXPECT_NEAR(alpha(), 0.5f, 0.03f);
  Advance(4.1 - engine::Time::time());
  // Searches the scene directly, because Obj would report the expected absence as a failure.
  EXPECT_EQ(engine::SceneManager::Current()->FindIncludingInactive("Splash"), nullptr);
}

// ---- Level-complete panel

TEST_F(HudRig, LevelCompletePanelFacesRewardsAndNextLevel) {
  struct Case {
    const char* name;
    int level;
    bool replay;  // passed before, its prize face already dealt with
    bool prizeFace;
    bool prizeLevel;  // the whole gift with the advertisement button
    const char* percent;
    float fill;
    int reward;
    int next;
  };
  // In these rows a first win pays 10 times the level's place in its group of five: level 9 is
  // fourth and pays 40, levels 5 and 500 are fifth and pay 50. A replay pays 10. The gift's fill
  // divides by 130 and not 100, so "80%" fills about 0.62 of the image. After level 500 the count
  // returns to 1.
  const Case cases[] = {
      {"first level", 1, false, false, false, "", 0, 10, 2},
      {"level 3", 3, false, true, false, "50%", 50.0f / 130, 30, 4},
      {"level 4", 4, false, true, false, "75%", 75.0f / 130, 40, 5},
      {"level 9", 9, false, true, false, "80%", 80.0f / 130, 40, 10},
      {"prize level", 5, false, true, true, "", 0, 50, 6},
      {"prize level replayed", 5, true, false, false, "", 0, 10, 6},
      {"last level", 500, false, true, true, "", 0, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    engine::PlayerPrefs::SetInt("currentLVL", c.level);
    if (c.replay) {
      // A passed level is stored as its own number under its own key, so the replay case needs one
      // entry for each level up to the current one.
      for (int l = 1; l <= c.level; ++l) engine::PlayerPrefs::SetInt("pasedLVL" + std::to_string(l), l);
      // With this level already recorded as the last prize level, the panel goes straight to the
      // well-done face.
      engine::PlayerPrefs::SetInt(PlayerStat::LAST_PRIZE_LEVEL_PREFS, c.level);
    }
    StartGame();
    Solve();

    EXPECT_TRUE(Shown("LevelCompletePanel"));
    EXPECT_EQ(Shown("PrizePanel"), c.prizeFace);
    EXPECT_EQ(Shown("WellDonePanel"), !c.prizeFace);
    if (c.prizeFace) {
      EXPECT_FALSE(Shown("CurrentPrizePanel"));
      EXPECT_EQ(Shown("PrizeFull"), c.prizeLevel);
      EXPECT_EQ(Shown("PrizeAdsButton"), c.prizeLevel);
      EXPECT_EQ(Shown("PrizePart"), !c.prizeLevel);
      EXPECT_EQ(Shown("PrizeNextButton"), !c.prizeLevel);
      EXPECT_FALSE(Shown("PrizeNextSmallButton"));
      if (c.prizeLevel) {
        // The two waits sit on either side of three seconds: the button is still hidden after 2.9
        // s and visible after 3.05 s.
        Advance(2.9);
        EXPECT_FALSE(Shown("PrizeNextSmallButton"));
        Advance(0.15);
        EXPECT_TRUE(Shown("PrizeNextSmallButton"));
        Press("PrizeNextSmallButton");
      } else {
        EXPECT_EQ(TextOf("PrizePercent"), c.percent);
        EXPECT_FLOAT_EQ(Obj("PrizeGift")->GetComponent<engine::Image>()->fillAmount, c.fill);
        Press("PrizeNextButton");
      }
      EXPECT_FALSE(Shown("PrizePanel"));
      EXPECT_TRUE(Shown("WellDonePanel"));
    }
    // Holds for every row, including level 1, which had no prize face to go through.
    EXPECT_EQ(PlayerStat::GetLastPrizeLvl(), c.level);
    EXPECT_EQ(TextOf("RewardText"), std::to_string(c.reward));
    EXPECT_EQ(Shown("ExtraReward"), c.level % 5 == 0);

    const float moneyBefore = player->Money();
    Press("NextLevelButton");
    // The wallet starts each case at zero, so its total equals the reward, while the player's
    // money is compared with its value before the press.
    EXPECT_EQ(wallet->GetCoins(), c.reward);
    EXPECT_FLOAT_EQ(player->Money(), moneyBefore + static_cast<float>(c.reward));
    EXPECT_EQ(player->CurrentLVL(), c.next);
    EXPECT_EQ(TextOf("LevelLabel"), std::to_string(c.next));
    EXPECT_EQ(TextOf("CoinsLabel"), std::to_string(c.reward));
    EXPECT_FALSE(Shown("LevelCompletePanel"));
    EXPECT_FALSE(Shown("ExtraReward"));
    EXPECT_EQ(player->PassedLVL().back(), c.level);

    // The next solve opens a fresh pass: the button pays once, not once per earlier opening.
    const int coins = wallet->GetCoins();
    Solve();
    ReachWellDone();
    ASSERT_TRUE(Shown("WellDonePanel"));
    // Read from the panel before the press, because the following level and its reward differ from
    // case to case.
    const int reward = Panel()->TotalMoney();
    Press("NextLevelButton");
    EXPECT_EQ(wallet->GetCoins(), coins + reward);
    TearDown();
  }
}

TEST_F(HudRig, AdvertisementOffersThatAreNotReadyGrantNothing) {
  engine::PlayerPrefs::SetInt("currentLVL", 5);
  // Both ad sources are made unavailable, so neither button can fall back on the other one.
  engine::AdNetworks::FirstControl().ready = engine::AdNetworks::SecondControl().ready = false;
  StartGame();
  Solve();
  Press("PrizeAdsButton");
  EXPECT_TRUE(Shown("PrizeFull"));
  EXPECT_FALSE(Shown("CurrentPrizePanel"));
  // A refused advertisement leaves the gift unclaimed: no prize level is recorded until the player
  // moves on.
  EXPECT_EQ(PlayerStat::GetLastPrizeLvl(), -1);
  Advance(3.1);
  Press("PrizeNextSmallButton");
  Press("X2Button");
  // The doubling did not happen; the reward is still the plain 50 of a fifth level.
  EXPECT_EQ(TextOf("RewardText"), "50");
  EXPECT_TRUE(Shown("X2Button"));
  EXPECT_EQ(Alert::Instance()->TakeShownMessages(),
            (std::vector<std::string>{"Ad is not ready", "Ad is not ready"}));
  EXPECT_TRUE(Shown("AlertPanel"));
}

TEST_F(HudRig, TheAddPrisonOfferGivesOneLegacyBottleAndCloses) {
  engine::PlayerPrefs::SetInt("currentLVL", 10);
  StartGame();
  Solve();
  // Level 10 shows the whole gift, so the wait for the small button comes before the well-done
  // face.
  Advance(3.1);
  Press("PrizeNextSmallButton");
  const int bottles = player->BottleAmount();
  Press("AddPrisonButton");
  EXPECT_EQ(player->BottleAmount(), bottles + 1);
  EXPECT_FALSE(Shown("ExtraReward"));
  // Checks the button's own switch, so a hidden parent alone would not satisfy it.
  EXPECT_FALSE(Obj("AddPrisonButton")->activeSelf());
  EXPECT_EQ(TextOf("RewardText"), "50");
}

// The shop's prisons and the prize level's "+1" are one count under "BottleAmount": whichever comes
// first, none is lost at the next launch and none is given away.
TEST_F(HudRig, PaidPrisonsAndThePrizePrisonAreOneStoredCount) {
  for (const bool buyFirst : {true, false}) {
    SCOPED_TRACE(buyFirst ? "bought, then +1" : "+1, then bought");
    // This loop does not call SetUp, so a new in-memory store is what makes each pass begin with a
    // new player.
    engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
    engine::PlayerPrefs::SetInt("currentLVL", 10);
    StartGame();
    EXPECT_EQ(wallet->GetPrison(), 0);  // a new player has no spare prisons
    EXPECT_EQ(player->BottleAmount(), 0);
    auto buy = [this] {
      // The batch lives until the lambda returns and so spans all three wallet calls. Adding and
      // spending 900 cancel out, leaving only the ten prisons.
      engine::PlayerPrefs::Batch purchase;  // as the prison shop pays
      wallet->AddCoins(900);
      wallet->SpendCoins(900);
      wallet->AddPrison(10);
    };
    if (buyFirst) buy();
    Solve();
    Advance(3.1);
    Press("PrizeNextSmallButton");
    Press("AddPrisonButton");
    if (!buyFirst) buy();
    // Ten bought and one won make 11 in either order, and both the wallet and the player must
    // report it.
    EXPECT_EQ(wallet->GetPrison(), 11);
    EXPECT_EQ(player->BottleAmount(), 11);
    EXPECT_EQ(TextOf("ExtraBottleButton"), "11");  // the "+1" shows on the extra-cell button
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BottleAmount"), 11);

    engine::SceneManager::Clear();  // the next launch, on the same store
    // Cleared by a call of its own, next to the scene. The preferences are left alone, since the
    // second launch has to read the count back from them.
    DoorCloser::ClearAll();
    StartGame();
    EXPECT_EQ(wallet->GetPrison(), 11);
    EXPECT_EQ(player->BottleAmount(), 11);
    EXPECT_EQ(TextOf("ExtraBottleButton"), "11");
    engine::SceneManager::Clear();
    DoorCloser::ClearAll();
  }
}

TEST_F(HudRig, TheGiftPoolHoldsEveryUnownedRaceAndThreeCoinGiftsForEach) {
  struct Case {
    bool allOwned;
    size_t races;
    size_t coins;
  };
  // Races 1 to 4 are unowned at first, giving 4 race gifts and 4 × 3 = 12 coin gifts. With every
  // race owned the pool is not empty but holds 5 coin gifts.
  for (const Case& c : {Case{false, 4, 12}, Case{true, 0, 5}}) {
    SCOPED_TRACE(c.allOwned);
    SetUp();
    engine::PlayerPrefs::SetInt("currentLVL", 2);
    StartGame();
    const int raceCount = GameAssetsManager::Instance()->GetPrisonerShop()->Count();
    ASSERT_EQ(raceCount, 5);
    if (c.allOwned) {
      // Starts at 1, because race 0 is not among the gifts even for a new player.
      for (int r = 1; r < raceCount; ++r) wallet->AddPurchasedRace(r);
    }
    Solve();
    std::vector<int> races;
    size_t coins = 0;
    for (const GiftData& g : Panel()->Gifts()) {
      if (g.Type == GiftType::RACE) {
        races.push_back(g.Id);
        continue;
      }
      ASSERT_EQ(g.Type, GiftType::MONEY);
      EXPECT_TRUE(g.Id >= 10 && g.Id <= 50 && g.Id % 10 == 0) << g.Id;
      ++coins;
    }
    EXPECT_EQ(races, c.allOwned ? std::vector<int>{} : (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(coins, c.coins);
    TearDown();
  }
}

TEST_F(HudRig, AWonCoinGiftIsPaidIntoBothCountsApartFromTheLevelReward) {
  engine::PlayerPrefs::SetInt("currentLVL", 5);
  StartGame();
  for (int r = 1; r < 5; ++r) wallet->AddPurchasedRace(r);  // only coins are left to win
  Solve();
  Panel()->GetAdsPrize();  // what the advertisement's reward runs
  // The amount is drawn at random, so it is read from the label and the later totals are worked
  // out from it.
  const int gift = std::stoi(TextOf("CurrentPrize.Number"));
  EXPECT_EQ(wallet->GetCoins(), gift);
  EXPECT_FLOAT_EQ(player->Money(), static_cast<float>(gift));
  EXPECT_EQ(Obj("CurrentPrize.Image")->GetComponent<engine::Image>()->sprite,
            GameAssetsManager::Instance()->GetCoinImage());
  EXPECT_TRUE(Shown("CurrentPrizePanel"));
  EXPECT_FALSE(Shown("PrizeFull"));
  EXPECT_FALSE(Shown("PrizeAdsButton"));
  EXPECT_EQ(PlayerStat::GetLastPrizeLvl(), 5);
  Advance(3.1);
  EXPECT_FALSE(Shown("PrizeNextSmallButton"));  // the reveal was cancelled

  Press("PrizeNextButton");
  Press("NextLevelButton");
  // The gift was paid when it was won; this press adds only the 50 for level 5.
  EXPECT_EQ(wallet->GetCoins(), gift + 50);
  EXPECT_FLOAT_EQ(player->Money(), static_cast<float>(gift + 50));
}

TEST_F(HudRig, AWonRaceIsOwnedAndSelectedAsMaleAtOnce) {
  engine::PlayerPrefs::SetInt("currentLVL", 5);
  StartGame();
  for (int r = 1; r < 4; ++r) wallet->AddPurchasedRace(r);  // race 4 first in the pool, then 3 coin gifts
  Solve();
  ASSERT_EQ(Panel()->Gifts().front(), GiftData(GiftType::RACE, 4));
  int seed = 0;
  // Tries seeds until the first draw over the pool's size gives index 0, the race. This relies on
  // GetAdsPrize choosing the gift with the same first draw.
  for (;; ++seed) {
    engine::Random::InitState(seed);
    if (engine::Random::Range(0, static_cast<int>(Panel()->Gifts().size())) == 0) break;
  }
  // The trial draw has moved the generator on, so the seed is set again for the prize code to see
  // that same first number.
  engine::Random::InitState(seed);
  Panel()->GetAdsPrize();

  EXPECT_TRUE(wallet->IsRacePurchased(4));
  EXPECT_EQ(wallet->GetSelectedRaceIndex(), 4);
  EXPECT_EQ(wallet->GetSelectedGender(), PrisonerGender::Male);
  EXPECT_EQ(Obj("CurrentPrize.Image")->GetComponent<engine::Image>()->sprite,
            GameAssetsManager::Instance()->GetPrisonerShop()->GetPrisoner(4)->maleGender);
  // A race has no amount, so the number label stays hidden and no coins are paid.
  EXPECT_FALSE(Shown("CurrentPrize.Number"));
  EXPECT_EQ(wallet->GetCoins(), 0);
}

// ---- The whole path through the simulator

TEST(HudSim, LabelsFollowAMoveAndALevelChangeAndTheListStartsAChosenLevel) {
  std::ostringstream out, err;
  int status = 0;
  {
    velmora::sim::SimDriver driver(out, err);
    // Each move is two taps, source bottle and then target. One move comes before the first dump
    // and two more finish the level, which is why the step label reads 1 and then 3.
    std::istringstream script(
        "start\npress LoginLater\n"
        "tap-bottle 0\ntap-bottle 2\nadvance 1\ndump\n"
        "tap-bottle 1\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 0\nadvance 3\ndump\n"
        "press NextLevelButton\ndump\n"
        "press MenuOpenButton\npress LevelListButton\npress Level.1\ndump\n");
    status = driver.Run(script);
  }
  ASSERT_EQ(status, 0) << err.str();
  std::vector<engine::Json> dumps;
  std::istringstream lines(out.str());
  // Every output line is parsed as one dump, so any other text on the output stream would break
  // the test here.
  for (std::string line; std::getline(lines, line);) dumps.push_back(engine::Json::parse(line));
  ASSERT_EQ(dumps.size(), 4u);

  EXPECT_EQ(dumps[0]["ui"]["StepLabel"]["text"], "1");
  EXPECT_EQ(dumps[0]["ui"]["LevelLabel"]["text"], "1");

  EXPECT_EQ(dumps[1]["ui"]["LevelCompletePanel"]["active"], true);
  EXPECT_EQ(dumps[1]["ui"]["RewardText"]["text"], "10");
  EXPECT_EQ(dumps[1]["ui"]["StepLabel"]["text"], "3");

  EXPECT_EQ(dumps[2]["level"], 2);
  EXPECT_EQ(dumps[2]["coins"], 10);
  EXPECT_EQ(dumps[2]["money"], 10.0);
  EXPECT_EQ(dumps[2]["ui"]["LevelLabel"]["text"], "2");
  EXPECT_EQ(dumps[2]["ui"]["StepLabel"]["text"], "0");
  EXPECT_EQ(dumps[2]["ui"]["CoinsLabel"]["text"], "10");
  EXPECT_EQ(dumps[2]["ui"]["LevelCompletePanel"]["active"], false);

  EXPECT_EQ(dumps[3]["level"], 1);
  // Choosing level 1 while level 2 is running counts level 2 as abandoned before level 1 starts,
  // and the order of the two events matters.
  EXPECT_EQ(dumps[3]["analytics"],
            engine::Json::parse(R"([["level_2","Abadonment",1],["level_1","Start",1]])"));
  EXPECT_EQ(dumps[3]["ui"]["MenuPanel"]["active"], false);
  EXPECT_EQ(dumps[3]["ui"]["LevelListPanel"]["active"], false);
  EXPECT_EQ(dumps[3]["ui"]["LevelLabel"]["text"], "1");
  EXPECT_EQ(dumps[3]["alerts"], engine::Json::array());
}

}  // namespace
