// The level list under a finger: it drags and coasts, the wheel still turns it, the end of a drag is no
// tap, passed levels wear a star, hidden levels a question mark, and a locked level answers a press. The
// back key and a tap outside the menu close it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/DoorCloser.h"
#include "engine/Button.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "progression/PlayerStat.h"
#include "scene/SimGame.h"
#include "ui/LockedLevelFeedback.h"

using namespace velmora;

namespace {

class LevelListTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int level = 1; level <= 6; ++level)
      engine::PlayerPrefs::SetInt("pasedLVL" + std::to_string(level), 1);
    engine::PlayerPrefs::SetInt("currentLVL", 7);
    engine::PlayerPrefs::SetString("login", "tester");  // a returning player: no login form over the list
    backend = std::make_unique<engine::HeadlessBackend>();
    std::string error;
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
    backend->Step(150);  // past the splash
    Press("MenuOpenButton");
    Press("LevelListButton");
    backend->Step(1);
    scroll = Find("LevelList.View")->GetComponent<engine::ScrollRect>();
  }
  void TearDown() override { backend.reset(); }
  engine::GameObject* Find(const std::string& name) const {
    engine::GameObject* o = engine::SceneManager::Current()->FindIncludingInactive(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  void Press(const std::string& name) {
    Find(name)->GetComponent<engine::Button>()->Press();
    backend->Step(1);
  }
  engine::Vector2 OnScreen(const std::string& name) const {
    return engine::EventSystem::CanvasToScreen(engine::RectTransform::CanvasRectOf(Find(name)).Center());
  }
  // A finger pressed at `from`, moved `dy` pixels up over `frames` frames, then lifted.
  void Drag(engine::Vector2 from, float dy, int frames) {
    backend->PointerDown(from);
    for (int i = 1; i <= frames; ++i) backend->PointerMove({from.x, from.y + dy * i / frames});
    backend->PointerUp({from.x, from.y + dy});
    backend->Step(frames + 2);
  }

  std::unique_ptr<engine::HeadlessBackend> backend;
  engine::ScrollRect* scroll = nullptr;
};

TEST_F(LevelListTouch, ADragMovesTheListAndItCoastsOnAfterTheFingerLifts) {
  scroll->SetVerticalNormalizedPosition(1);
  const float start = scroll->verticalNormalizedPosition;
  Drag(OnScreen("Level.12"), 600, 10);  // a quick flick upward shows levels further down
  const float lifted = scroll->verticalNormalizedPosition;
  EXPECT_LT(lifted, start);
  EXPECT_GT(std::fabs(scroll->velocity()), 0) << "no momentum after the flick";
  backend->Step(20);
  const float coasting = scroll->verticalNormalizedPosition;
  EXPECT_LT(coasting, lifted) << "the list stopped when the finger lifted";
  backend->Step(400);
  EXPECT_EQ(scroll->velocity(), 0) << "the list never came to rest";
  const float rest = scroll->verticalNormalizedPosition;
  backend->Step(10);
  EXPECT_EQ(scroll->verticalNormalizedPosition, rest);
  // The end of the drag chose nothing; the player is still on level 7 with the list open.
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 7);
  EXPECT_TRUE(Find("LevelListPanel")->activeInHierarchy());

  // A slow drag moves the list by about as far as the finger and hardly coasts; dragging back down
  // returns it.
  const float before = scroll->verticalNormalizedPosition;
  Drag(OnScreen("Level.40"), -300, 60);
  EXPECT_GT(scroll->verticalNormalizedPosition, before);
  // The wheel turns it as before.
  scroll->StopMovement();
  const float wheelBefore = scroll->verticalNormalizedPosition;
  engine::Input::FeedPointer(OnScreen("Level.12"), false);
  engine::Input::FeedScroll(-1);
  backend->Step(1);
  EXPECT_LT(scroll->verticalNormalizedPosition, wheelBefore);
}

TEST_F(LevelListTouch, ATapStillChoosesAndAPressThatBarelyMovesIsATap) {
  scroll->SetVerticalNormalizedPosition(1);
  backend->Step(1);
  const engine::Vector2 at = OnScreen("Level.3");
  backend->PointerDown(at);
  backend->PointerMove({at.x + 4, at.y + 6});  // a finger never stays quite still
  backend->PointerUp({at.x + 4, at.y + 6});
  backend->Step(4);
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 3);
  EXPECT_FALSE(Find("MenuPanel")->activeInHierarchy());
}

TEST_F(LevelListTouch, PassedLevelsWearAStarHiddenOnesAQuestionMark) {
  for (int level = 1; level <= 11; ++level) {
    SCOPED_TRACE(level);
    const std::string name = "Level." + std::to_string(level);
    EXPECT_EQ(Find(name + ".Passed")->activeInHierarchy(), level <= 6);
    engine::GameObject* hidden = engine::SceneManager::Current()->FindIncludingInactive(name + ".Hidden");
    EXPECT_EQ(hidden != nullptr && hidden->activeInHierarchy(), level % 5 == 0);
  }
}

TEST_F(LevelListTouch, APressOnALockedLevelShakesItAndSaysWhatOpensIt) {
  scroll->SetVerticalNormalizedPosition(1);
  backend->Step(1);
  auto* rect = Find("Level.9")->GetComponent<engine::RectTransform>();
  const float rest = rect->anchoredPosition.x;
  backend->TapScreen(OnScreen("Level.9"));
  backend->Step(3);
  EXPECT_NE(rect->anchoredPosition.x, rest) << "the locked entry did not move";
  EXPECT_TRUE(Find("AlertPanel")->activeInHierarchy());
  EXPECT_EQ(Find("AlertText")->GetComponent<engine::Text>()->text, LockedLevelFeedback::MessageFor(7));
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 7);
  backend->Step(60);
  EXPECT_EQ(rect->anchoredPosition.x, rest) << "the entry did not settle back";
  // An open level says nothing of the kind.
  backend->Step(60);
  backend->TapScreen(OnScreen("Level.5"));
  backend->Step(1);
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 5);
}

TEST_F(LevelListTouch, TheBackKeyStepsOutOfTheListThenClosesTheMenuAndSoDoesATapOutside) {
  auto shown = [&](const char* name) { return Find(name)->activeInHierarchy(); };
  backend->PressBack();
  backend->Step(1);
  EXPECT_FALSE(shown("LevelListPanel"));
  EXPECT_TRUE(shown("MainMenu"));
  backend->PressBack();
  backend->Step(1);
  EXPECT_FALSE(shown("MenuPanel"));
  backend->PressBack();  // nothing open: nothing happens, the game goes on
  backend->Step(1);
  EXPECT_FALSE(shown("MenuPanel"));
  EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 7);

  // A tap on the menu's own panel keeps it; one beside the panel closes it.
  Press("MenuOpenButton");
  backend->TapScreen(OnScreen("MainMenu.Title"));
  backend->Step(1);
  EXPECT_TRUE(shown("MenuPanel"));
  backend->TapScreen(engine::EventSystem::CanvasToScreen({60, 1700}));
  backend->Step(1);
  EXPECT_FALSE(shown("MenuPanel"));
  // The level list fills the screen, so no tap in it counts as outside.
  Press("MenuOpenButton");
  Press("LevelListButton");
  backend->TapScreen(engine::EventSystem::CanvasToScreen({60, 1700}));
  backend->Step(1);
  EXPECT_TRUE(shown("LevelListPanel"));
}

}  // namespace
