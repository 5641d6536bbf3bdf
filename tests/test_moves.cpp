// The move engine, door closers, fill effects, undo and the undo booster, played through the real game
// scene on the headless backend with taps where a player would put a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "core/DoorCloser.h"
#include "core/Element.h"
#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/AdNetworks.h"
#include "presentation/BottleMovement.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"
#include "progression/PlayerStat.h"
#include "scene/HeadlessGame.h"

using namespace velmora;

namespace {

class MoveRig : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerPrefs::SetString("login", "tester");  // a returning player: no login form over the board
    engine::Debug::AddSink(&log);
    backend = std::make_unique<engine::HeadlessBackend>();
  }
  void TearDown() override {
    backend.reset();
    engine::Debug::RemoveSink(&log);
  }

  void StartAt(int level) {
    engine::PlayerPrefs::SetInt("currentLVL", level);
    std::string error;
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
    backend->Step(1);  // the new board's components start
    switcher = ElementSwitcher::Instance();
    factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
    controller = engine::SceneManager::Current()->FindObjectOfType<BottleController>();
    ASSERT_TRUE(switcher && factory && controller);
    backend->TakeSounds();
  }

  Bottle* B(int i) { return factory->Bottles().at(static_cast<size_t>(i)); }

  // Lays a bottle out by hand: one letter a slot, bottom first; '_' empty, lower case hidden.
  void Set(int i, const std::string& slots) {
    Bottle* bottle = B(i);
    const auto& palette = ColorGenerator::colorGenerator()->_colors;
    for (size_t k = 0; k < bottle->Elements().size(); ++k) {
      Element* e = bottle->Elements()[k];
      if (ElementDraw* d = e->DrawElement()) engine::Component::Destroy(d->gameObject());
      e->clearElemet();
      e->UnHide();
      char c = k < slots.size() ? slots[k] : '_';
      if (c == '_') continue;
      bool hidden = std::islower(static_cast<unsigned char>(c)) != 0;
      e->spawnDraw(palette[static_cast<size_t>(std::toupper(c) - 'A')], hidden, static_cast<int>(k));
    }
    bottle->checkFull();
  }
  std::string Read(int i) {
    const auto& palette = ColorGenerator::colorGenerator()->_colors;
    std::string out;
    for (Element* e : B(i)->Elements()) {
      if (e->ElementColor() == ColorGeneratorOLD::NullColor()) {
        out += '_';
        continue;
      }
      char c = '?';
      for (size_t p = 0; p < palette.size(); ++p) {
        if (palette[p] == e->ElementColor()) c = static_cast<char>('A' + p);
      }
      out += e->IsHide() ? static_cast<char>(std::tolower(c)) : c;
    }
    return out;
  }
  void Tap(int i) {
    engine::Vector2 screen;
    std::string error;
    ASSERT_TRUE(SimBottleScreenPoint(i, screen, error)) << error;
    backend->TapScreen(screen);
    backend->Step(1);
  }
  void TapEmpty() {
    engine::Vector2 screen;
    std::string error;
    ASSERT_TRUE(SimEmptyScreenPoint(screen, error)) << error;
    backend->TapScreen(screen);
    backend->Step(1);
  }
  void Frames(int n) { backend->Step(n); }
  void Seconds(float s) { backend->Step(static_cast<int>(std::ceil(s * 60 - 1e-4))); }
  void Move(int from, int to) {
    Tap(from);
    Tap(to);
  }
  // Flights of every slot take this long a leg, so moves can overlap in the air.
  void SlowFlights(float moveTime) {
    for (Bottle* b : factory->Bottles()) {
      for (Element* e : b->Elements()) e->GetComponent<ElementsMovement>()->_moveTime = moveTime;
    }
  }
  bool DoorOpen(int i) {
    BottleMovement* m = B(i)->bottleMovement.Get();
    return engine::Quaternion::Angle(m->_door->transform().rotation(), m->defoultDoorQuaternion()) > 45;
  }
  bool EffectShown(int i) { return B(i)->VFX.Get()->activeSelf(); }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::HeadlessBackend> backend;
  ElementSwitcher* switcher = nullptr;
  BottleFactory* factory = nullptr;
  BottleController* controller = nullptr;
};

// Level 3 has five four-slot bottles: room for every case below.
TEST_F(MoveRig, MoveRuleTakesTheWholeRunOrNothing) {
  struct Case {
    std::string source, target;
    bool accepted;
    std::string sourceAfter, targetAfter;
  };
  const std::vector<Case> cases = {
      {"AABB", "C___", false, "AABB", "C___"},  // the colour under the room differs
      {"AABB", "B___", true, "AA__", "BBB_"},
      {"AABB", "BBB_", false, "AABB", "BBB_"},  // one free slot for a run of two
      {"AABB", "____", true, "AA__", "BB__"},
      {"ABBB", "B___", true, "A___", "BBBB"},
      {"abcD", "____", true, "abC_", "D___"},  // C is uncovered before D leaves
      {"abdD", "____", true, "abD_", "D___"},  // the hidden D under the run ends it
      {"abCC", "____", true, "aB__", "CC__"},
      {"____", "____", false, "____", "____"},
      {"AABB", "CCCC", false, "AABB", "CCCC"},  // a full target refuses whatever the source holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.target);
    StartAt(3);
    Set(0, c.source);
    Set(2, c.target);
    Frames(1);
    backend->TakeSounds();
    Move(0, 2);
    Seconds(1.5f);
    const auto sounds = backend->TakeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "refuse"),
              c.accepted ? 0 : 1);  // heard with the shake
    EXPECT_EQ(Read(0), c.sourceAfter);
    EXPECT_EQ(Read(2), c.targetAfter);
    EXPECT_EQ(switcher->TurnHistory().size(), c.accepted ? 1u : 0u);
    EXPECT_EQ(PlayerStat::Player()->StepsOnCurrentLVL(), c.accepted ? 1 : 0);
    EXPECT_EQ(switcher->SelctedBottle(), nullptr);
    EXPECT_FALSE(DoorOpen(0));  // accepted: closed at the landing; refused: shaken and closed
    engine::SceneManager::Clear();
  }
}

TEST_F(MoveRig, ARunOfThreeSendsPrisonersATenthApartAndUnlocksHalfASecondAfterTheRecord) {
  StartAt(3);
  Set(0, "ABBB");
  Set(2, "____");
  Frames(1);
  Tap(0);
  Tap(2);  // frame F: the first prisoner leaves inside the tap
  EXPECT_TRUE(switcher->IsAnimationProcessing);
  EXPECT_EQ(Read(0), "ABB_");
  Frames(5);
  EXPECT_EQ(Read(0), "ABB_");
  Frames(1);  // 0.1 s
  EXPECT_EQ(Read(0), "AB__");
  Frames(6);  // 0.2 s
  EXPECT_EQ(Read(0), "A___");
  EXPECT_EQ(Read(2), "BBB_");
  Frames(5);
  EXPECT_TRUE(switcher->TurnHistory().empty());
  Frames(1);  // 0.3 s: recorded and tested
  EXPECT_EQ(switcher->TurnHistory().size(), 1u);
  Frames(29);
  EXPECT_TRUE(switcher->IsAnimationProcessing);
  Frames(1);  // 0.8 s
  EXPECT_FALSE(switcher->IsAnimationProcessing);
}

TEST_F(MoveRig, SecondTapOnTheSelectedBottleClosesItAndAnEmptyTapDropsTheSelection) {
  StartAt(3);
  int selections = 0;
  switcher->SubscribeOnSelect(engine::Action<>::From([&] { ++selections; }));
  Tap(0);
  EXPECT_EQ(switcher->SelctedBottle(), B(0));
  EXPECT_EQ(backend->TakeSounds(), std::vector<std::string>{"select"});
  Tap(0);
  EXPECT_EQ(switcher->SelctedBottle(), nullptr);
  Tap(1);
  TapEmpty();
  EXPECT_EQ(switcher->SelctedBottle(), nullptr);
  EXPECT_EQ(selections, 2);
  EXPECT_TRUE(switcher->TurnHistory().empty());
  Seconds(1.5f);
  EXPECT_FALSE(DoorOpen(0));
  EXPECT_FALSE(DoorOpen(1));
}

TEST_F(MoveRig, OverlappingMovesIntoOneBottleCloseItAndStartItsEffectOnlyAtTheLastLanding) {
  StartAt(3);
  Set(0, "BBCA");
  Set(1, "CCAA");
  Set(2, "A___");
  Frames(1);
  SlowFlights(1.0f);  // three legs of a second: long after the lock is released
  Move(0, 2);
  Seconds(0.7f);
  Move(1, 2);  // lands after the first move's prisoner
  Seconds(0.2f);
  EXPECT_EQ(Read(2), "AAAA");
  // The first move's prisoner lands while the second move still needs the target's door.
  Seconds(2.3f);
  EXPECT_EQ(DoorCloser::doorClosers().size(), 1u);
  EXPECT_TRUE(DoorOpen(2));
  EXPECT_FALSE(EffectShown(2));
  Seconds(1.0f);
  EXPECT_TRUE(DoorCloser::doorClosers().empty());
  EXPECT_TRUE(EffectShown(2));
}

TEST_F(MoveRig, ABottleSelectedBeforeTheLastLandingKeepsItsDoorOpen) {
  StartAt(3);
  Set(0, "BBCA");
  Set(2, "A___");
  Frames(1);
  SlowFlights(1.0f);
  Move(0, 2);
  Seconds(0.7f);
  Tap(2);  // selected while the prisoner is still flying toward it
  EXPECT_EQ(switcher->SelctedBottle(), B(2));
  Seconds(3.0f);
  EXPECT_TRUE(DoorCloser::doorClosers().empty());
  EXPECT_TRUE(DoorOpen(2));
  EXPECT_FALSE(DoorOpen(0));
}

TEST_F(MoveRig, ABottleCountsWhenItsEffectReportsNotWhenItIsFull) {
  StartAt(3);
  Set(0, "BBAA");
  Set(2, "AA__");
  Frames(1);
  Move(0, 2);
  Seconds(0.2f);
  EXPECT_TRUE(B(2)->isFull);
  EXPECT_EQ(controller->FilledCount(), 0);
  // Wait for the landing: the effect starts with the first hammer blow.
  int frames = 0;
  while (!EffectShown(2) && frames++ < 300) Frames(1);
  ASSERT_TRUE(EffectShown(2));
  Seconds(1.7f);
  EXPECT_EQ(controller->FilledCount(), 0);
  Seconds(0.06f);
  EXPECT_EQ(controller->FilledCount(), 1);
  auto sounds = backend->TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "hammer1"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "hammer2"), sounds.end());
}

TEST_F(MoveRig, UndoOfACompletingMoveBeforeTheEffectEndsIsNeverCountedAfterItLeavesTheCount) {
  for (bool waitForTheEffect : {false, true}) {
    SCOPED_TRACE(waitForTheEffect ? "after the effect" : "during the effect");
    StartAt(3);
    Set(0, "BBAA");
    Set(2, "AA__");
    Frames(1);
    Move(0, 2);
    Seconds(waitForTheEffect ? 3.0f : 1.0f);
    EXPECT_EQ(controller->FilledCount(), waitForTheEffect ? 1 : 0);
    switcher->turnBack();
    Seconds(3.0f);
    EXPECT_EQ(Read(0), "BBAA");
    EXPECT_EQ(Read(2), "AA__");
    EXPECT_FALSE(B(2)->isFull);
    EXPECT_FALSE(EffectShown(2));
    EXPECT_EQ(controller->FilledCount(), 0);
    EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 4);
    // Reopened: it can be selected again.
    Tap(2);
    EXPECT_EQ(switcher->SelctedBottle(), B(2));
    engine::SceneManager::Clear();
  }
}

TEST_F(MoveRig, UndoFliesEveryPrisonerBackAndLeavesUncoveredPrisonersUncovered) {
  StartAt(3);
  Set(0, "abcD");
  Set(2, "____");
  Frames(1);
  Move(0, 2);
  Seconds(1.5f);
  EXPECT_EQ(Read(0), "abC_");
  switcher->turnBack();
  Seconds(1.5f);
  EXPECT_EQ(Read(0), "abCD");
  EXPECT_EQ(Read(2), "____");
  EXPECT_TRUE(switcher->TurnHistory().empty());
  // The same move again uncovers the next one down.
  Move(0, 2);
  Seconds(1.5f);
  EXPECT_EQ(Read(0), "aBC_");
}

TEST_F(MoveRig, TwoMovesAreTakenBackLastFirst) {
  StartAt(3);
  Set(0, "AABB");
  Set(1, "CCAA");
  Set(2, "____");
  Set(3, "____");
  Frames(1);
  Move(0, 2);
  Seconds(1.5f);
  Move(1, 3);
  Seconds(1.5f);
  switcher->turnBack();
  Seconds(1.5f);
  EXPECT_EQ(Read(1), "CCAA");
  EXPECT_EQ(Read(3), "____");
  EXPECT_EQ(Read(2), "BB__");
  switcher->turnBack();
  Seconds(1.5f);
  EXPECT_EQ(Read(0), "AABB");
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 3);
  switcher->turnBack();  // nothing left: no back turn spent
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 3);
}

TEST_F(MoveRig, UndoAndMovesNeverOverlapTheirHandOvers) {
  StartAt(3);
  Set(0, "AABB");
  Set(1, "CCDD");
  Set(2, "____");
  Set(3, "____");
  Frames(1);
  Move(0, 2);
  switcher->turnBack();  // still sending: refused, nothing spent
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 5);
  Seconds(1.5f);
  Tap(1);  // selected before the undo
  switcher->turnBack();
  EXPECT_TRUE(switcher->IsAnimationProcessing);
  Tap(3);  // a move during the undo's hand-over is refused
  Seconds(1.5f);
  EXPECT_EQ(Read(1), "CCDD");
  EXPECT_EQ(Read(3), "____");
  EXPECT_EQ(Read(0), "AABB");
  EXPECT_FALSE(switcher->IsAnimationProcessing);
}

TEST_F(MoveRig, ClearingTheBoardMidMoveLosesNothingAndOldClosersMatchNoNewBottle) {
  StartAt(3);
  Set(0, "AABB");
  Set(2, "____");
  Frames(1);
  SlowFlights(1.0f);
  Move(0, 2);
  Frames(3);
  PlayerStat::Player()->setCurrentLVL(4);  // a new board while prisoners fly
  Seconds(4.0f);
  ASSERT_FALSE(factory->Bottles().empty());
  EXPECT_TRUE(switcher->TurnHistory().empty());
  EXPECT_EQ(controller->FilledCount(), 0);
  EXPECT_FALSE(switcher->IsAnimationProcessing);
  // A move on the new board closes its own doors, whatever was left over.
  Set(0, "AABB");
  Set(2, "____");
  Frames(1);
  Move(0, 2);
  Seconds(1.5f);
  EXPECT_EQ(Read(2), "BB__");
  EXPECT_FALSE(DoorOpen(2));
}

TEST_F(MoveRig, UndoButtonSpendsFiveBackTurnsThenOffersAnAdvertisementAndTheNextLevelRefills) {
  StartAt(3);
  engine::Scene* scene = engine::SceneManager::Current();
  engine::Button* back = scene->FindIncludingInactive("BackButton")->GetComponent<engine::Button>();
  engine::GameObject* amount = scene->FindIncludingInactive("BackButton.Amount");
  engine::GameObject* adIcon = scene->FindIncludingInactive("BackButton.AdIcon");
  back->Press();  // no move yet: nothing taken back, nothing spent
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 5);
  // Five moves each taken back, every undo spending one turn.
  auto spendAll = [&] {
    for (int press = 1; press <= 5; ++press) {
      Set(0, "AABB");
      Set(2, "____");
      Frames(1);
      Move(0, 2);
      Seconds(1.5f);
      back->Press();
      Seconds(1.5f);
      EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 5 - press);
    }
  };
  spendAll();
  EXPECT_TRUE(adIcon->activeSelf());
  EXPECT_FALSE(amount->activeSelf());
  log.Take();
  engine::AdNetworks::FirstControl().ready = engine::AdNetworks::SecondControl().ready = false;
  back->Press();  // no advertisement can be had
  Frames(2);
  EXPECT_EQ(scene->FindIncludingInactive("AlertText")->GetComponent<engine::Text>()->text, "Ad is not ready");
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 0);
  EXPECT_TRUE(adIcon->activeSelf());
  // A watched advertisement tops the back turns up by five, on the frame after the show starts.
  engine::AdNetworks::FirstControl().ready = engine::AdNetworks::SecondControl().ready = true;
  back->Press();
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 0);
  Frames(1);
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 5);
  EXPECT_TRUE(amount->activeSelf());
  EXPECT_FALSE(adIcon->activeSelf());
  spendAll();
  PlayerStat::Player()->setCurrentLVL(4);
  Frames(2);
  EXPECT_EQ(PlayerStat::Player()->BackTurnAmount(), 5);
  EXPECT_TRUE(amount->activeSelf());
  EXPECT_FALSE(adIcon->activeSelf());
}

TEST_F(MoveRig, LevelOneIsSolvedByTapsAndWonOneAndThreeQuarterSecondsAfterTheLastEffectStarts) {
  StartAt(1);
  int won = 0;
  int wonAtFrame = -1;
  controller->_onAllFilled.AddListener([&] {
    ++won;
    wonAtFrame = engine::Time::frameCount();
  });
  // B,B,A,A in both filled bottles: the As to the empty one, then the Bs together.
  Move(0, 2);
  Seconds(1.0f);
  Move(1, 2);
  Seconds(1.0f);
  Move(1, 0);
  int frames = 0;
  while (!EffectShown(0) && frames++ < 300) Frames(1);
  const int effectFrame = engine::Time::frameCount();
  Seconds(2.5f);
  EXPECT_EQ(won, 1);
  EXPECT_EQ(wonAtFrame - effectFrame, 105);  // 1.75 s
  EXPECT_EQ(log.Count("Не все заполнены"), 1);
  auto sounds = backend->TakeSounds();
  EXPECT_EQ(sounds.back(), "win");
  EXPECT_EQ(PlayerStat::Player()->StepsOnCurrentLVL(), 3);
}

}  // namespace

namespace {

TEST(SimMoves, TheSolveScriptWinsLevelOneThroughTheSimulator) {
  const std::string command =
      std::string(VELMORA_SIM_PATH) + " --script " + VELMORA_SOURCE_DIR + "/app/scripts/solve-level1.sim";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0);
  engine::Json dump = engine::Json::parse(out);
  EXPECT_EQ(dump["filled"], dump["target"]);
  EXPECT_EQ(dump["filled"], 2);
  EXPECT_EQ(dump["steps"], 3);
  const auto& sounds = dump["sounds"];
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "win"), sounds.end());
  EXPECT_FALSE(dump["locked"].get<bool>());
}

}  // namespace

namespace {

TEST_F(MoveRig, ExtraCellSpendsAPrisonAndTenStepsOncePerAttempt) {
  engine::PlayerPrefs::SetInt("BottleAmount", 2);  // spare prisons of the wallet
  StartAt(1);
  engine::Scene* scene = engine::SceneManager::Current();
  engine::Button* extra = scene->FindIncludingInactive("ExtraBottleButton")->GetComponent<engine::Button>();
  engine::GameObject* restart = scene->FindIncludingInactive("RestartButton");
  extra->Press();
  EXPECT_EQ(factory->Bottles().size(), 4u);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BottleAmount"), 1);
  EXPECT_EQ(PlayerStat::Player()->StepsOnCurrentLVL(), 10);
  log.Take();
  extra->Press();  // one extra cell an attempt
  Frames(1);
  EXPECT_EQ(factory->Bottles().size(), 4u);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BottleAmount"), 1);
  EXPECT_EQ(scene->FindIncludingInactive("AlertText")->GetComponent<engine::Text>()->text,
            "You used all extra bottle");
  restart->GetComponent<engine::Button>()->Press();
  Frames(2);
  EXPECT_EQ(factory->Bottles().size(), 3u);
  extra->Press();
  EXPECT_EQ(factory->Bottles().size(), 4u);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BottleAmount"), 0);
  EXPECT_TRUE(scene->FindIncludingInactive("ExtraBottleButton.AdIcon")->activeSelf());
  // Without prisons the button asks for an advertisement; none is ready.
  engine::AdNetworks::FirstControl().ready = engine::AdNetworks::SecondControl().ready = false;
  PlayerStat::Player()->setCurrentLVL(2);
  Frames(2);
  extra->Press();
  Frames(1);
  EXPECT_EQ(factory->Bottles().size(), 4u);  // level 2's own four
  EXPECT_EQ(scene->FindIncludingInactive("AlertText")->GetComponent<engine::Text>()->text, "Ad is not ready");
}

}  // namespace
