// A new player's first minutes: every way out of the shop and the menu's other screens, the back key,
// the banner from launch, the hint's mark, the notices that stay while the board is stuck, the login
// form and the end-of-level panel, played through the real game scene by velmora-sim scripts in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/Element.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"
#include "progression/PlayerStat.h"
#include "scene/AutoPlay.h"
#include "scene/ScreenLayout.h"
#include "services/LoginFieldView.h"
#include "shop/ShopLook.h"
#include "tests/SimSession.h"

using engine::Json;

namespace {

class FirstMinutes : public velmora::test::ScriptedGame {
 protected:
  static bool On(const Json& d, const std::string& name) { return d["ui"][name]["active"].get<bool>(); }
  static std::string Text(const Json& d, const std::string& name) { return d["ui"][name].value("text", ""); }
  // The menu as it stands: "closed", "menu" (its own face), or the screen that shows in its place.
  static std::string Menu(const Json& d) {
    if (!On(d, "MenuPanel")) return "closed";
    for (const char* screen : {"ShopPanel", "ScoresPanel", "LevelListPanel"}) {
      if (On(d, screen)) return screen;
    }
    return On(d, "MainMenu") ? "menu" : "empty";
  }
};

// The tutorials open the shop with the menu's face hidden; whichever way the shop is left, the next menu
// opening shows the menu, a tap outside or the back key closes it, and the board takes taps again.
TEST_F(FirstMinutes, EveryWayOutOfATutorialShopGivesTheMenuBackItsFace) {
  struct Case {
    const char* name;
    const char* intoShop;  // ends with the shop up and the menu's face hidden
    const char* leave;
  };
  const char* kLevelTwo =
      "prefs-set login string sam\nprefs-set currentLVL int 2\nstart\nframes 1\npress FreeRace.Take\n"
      "advance 5.1\n";
  const char* kLevelSeven =
      "prefs-set login string sam\nprefs-set TutorialStep int 3\nprefs-set free_race_give_refs int 1\n"
      "prefs-set currentLVL int 7\nstart\nframes 1\nadvance 5.1\n";
  const Case cases[] = {
      {"level 2, SELECT", kLevelTwo, "press RaceShop.Buy\n"},
      {"level 2, close", kLevelTwo, "press ShopCloseButton\npress MenuCloseButton\n"},
      {"level 2, back key", kLevelTwo, "back\nback\n"},
      {"level 7, SELECT", kLevelSeven, "press RaceShop.Buy\n"},
      {"level 7, back key", kLevelSeven, "back\nback\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d =
        Play(std::string("prefs-delete-all\n") + c.intoShop + "dump\n" + c.leave + "frames 1\ndump\n" +
             "press MenuOpenButton\ndump\npress MenuPanel.Outside\ndump\npress MenuOpenButton\n"
             "back\ndump\ntap-bottle 0\ndump\n");
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(Menu(d[0]), "ShopPanel");
    EXPECT_FALSE(On(d[0], "MainMenu")) << "the tutorial shows the shop alone";
    EXPECT_EQ(Menu(d[1]), "closed");
    EXPECT_EQ(Menu(d[2]), "menu");
    EXPECT_EQ(Menu(d[3]), "closed") << "a tap outside closes it";
    EXPECT_EQ(Menu(d[4]), "closed") << "so does the back key";
    EXPECT_EQ(d[5]["selected"], 0) << "the board takes taps";
  }
}

// The back key steps out of the shop, the score table and the level list to the menu, then closes it; the
// menu then opens on its own face.
TEST_F(FirstMinutes, BackKeyStepsOutOfEachMenuScreenToTheMenuThenClosesIt) {
  for (const char* open : {"ShopOpenButton", "ScoresButton", "LevelListButton"}) {
    SCOPED_TRACE(open);
    const auto d = Play(std::string("prefs-delete-all\nprefs-set login string sam\n"
                                    "prefs-set free_race_give_refs int 1\nprefs-set TutorialComplete int 1\n"
                                    "start\nframes 1\npress MenuOpenButton\npress ") +
                        open + "\ndump\nback\ndump\nback\ndump\npress MenuOpenButton\ndump\n");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_NE(Menu(d[0]), "menu");
    EXPECT_EQ(Menu(d[1]), "menu");
    EXPECT_EQ(Menu(d[2]), "closed");
    EXPECT_EQ(Menu(d[3]), "menu") << "the menu button opens the menu, not the screen left last";
  }
}

}  // namespace

// The window's demo on a fresh install: past the login form, the free race and the shop that follows it,
// on to level 4.
TEST_F(FirstMinutes, DemoPlayGetsPastTheLoginFormFreeRaceAndShopOfAFreshInstall) {
  Play("start\n");
  velmora::AutoPlay play(velmora::AutoPlay::DemoPace());
  auto level = [] { return velmora::PlayerStat::Player() ? velmora::PlayerStat::Player()->CurrentLVL() : 0; };
  for (int frame = 0; frame < 60 * 60 * 5 && level() < 4 && !play.Finished(); ++frame) {
    engine::Vector2 tap;
    if (play.BeforeFrame(tap)) driver.Backend().TapScreen(tap);
    driver.Backend().Step(1);
  }
  EXPECT_GE(level(), 4) << play.Problem();
  const auto d = Play("dump\n");
  EXPECT_FALSE(On(d[0], "LoginForm"));
  EXPECT_FALSE(On(d[0], "MenuPanel"));
}

// The database's first notice of the provider key at launch tells the stored value, not a change: the
// banners are up from the start and stay; a real change later still waits before its banner.
TEST_F(FirstMinutes, TheStoredProviderKeysBannersAreUpFromLaunchAndStay) {
  const Json first = Json::parse(R"([["first","banner test-publisher/0000000001"]])");
  const Json both =
      Json::parse(R"([["first","banner test-publisher/0000000001"],["second","Banner_Android"]])");
  struct Case {
    const char* stored;
    Json banners;
  };
  for (const Case& c : {Case{"\"admod\"", first}, Case{"\"tellix\"", both}}) {
    SCOPED_TRACE(c.stored);
    const auto d =
        Play(std::string("prefs-delete-all\nremote-set adtype ") + c.stored +
             "\nprefs-set login string sam\nstart\nframes 3\ndump\nadvance 2\ndump\nadvance 10\ndump\n");
    ASSERT_EQ(d.size(), 3u);
    for (const Json& dump : d) EXPECT_EQ(dump["banners"], c.banners) << "at " << dump["time"];
  }
  const auto d = Play(
      "remote-set adtype \"admod\"\nframes 2\nadvance 10.1\nremote-set adtype \"tellix\"\nframes "
      "2\ndump\nadvance 10.1\ndump\n");
  EXPECT_EQ(d[0]["banners"], Json::array()) << "a change takes the banners down";
  EXPECT_EQ(d[1]["banners"], Json::parse(R"([["second","Banner_Android"]])"));
}

// The hint's glow marks the prisoners that move: the top run of one colour, not the bottom of the cell.
TEST_F(FirstMinutes, HintGlowsRoundTheRunThatMoves) {
  struct Case {
    int level;
    size_t run;  // the hinted source's top run as dealt
  };
  for (const Case& c : {Case{3, 1}, Case{6, 2}}) {
    SCOPED_TRACE(c.level);
    const auto d = Play(
        "prefs-delete-all\nprefs-set login string sam\nprefs-set free_race_give_refs int 1\n"
        "prefs-set TutorialComplete int 1\nprefs-set currentLVL int " +
        std::to_string(c.level) + "\nstart\nframes 2\npress HintButton\nadvance 0.5\ndump\n");
    const int from = d[0]["hint"][0].get<int>();
    const size_t filled =
        d[0]["bottles"][from]["slots"].size() -
        std::count(d[0]["bottles"][from]["slots"].begin(), d[0]["bottles"][from]["slots"].end(), "_");
    engine::Scene* scene = engine::SceneManager::Current();
    ASSERT_NE(scene, nullptr);
    auto* factory = scene->FindObjectOfType<velmora::BottleFactory>();
    ASSERT_NE(factory, nullptr);
    velmora::Bottle* source = factory->Bottles().at(static_cast<size_t>(from));
    engine::GameObject* mark = source->gameObject()->FindChild("HintSource");
    ASSERT_NE(mark, nullptr) << "the glow hangs under the hinted source";
    std::vector<engine::GameObject*> glows;
    for (const auto& child : mark->children()) {
      if (!child->isDestroyed()) glows.push_back(child.get());
    }
    ASSERT_EQ(glows.size(), c.run);
    for (size_t i = 0; i < c.run; ++i) {
      const engine::Vector3 glow = glows[i]->transform().position();
      const engine::Vector3 prisoner = source->Elements()[filled - 1 - i]->transform().position();
      EXPECT_NEAR(glow.x, prisoner.x, 1e-4) << "glow " << i;
      EXPECT_NEAR(glow.y, prisoner.y, 1e-4) << "glow " << i;
    }
  }
}

// The login form says what a login may hold, shows the name as it will be stored with a caret while
// typing, and takes Enter for OK; after "Later" the menu offers it again.
TEST(LoginFieldView, ShowsTheStoredFormWithACaretWhileFocusedOrThePrompt) {
  struct Case {
    const char* typed;
    bool focused, lit;
    const char* shown;
  };
  const Case cases[] = {{"", false, true, "prompt"}, {"", true, true, "|"},
                        {"", true, false, ""},       {"Sam", false, true, "sam"},
                        {"Sam", true, true, "sam|"}, {"\xC3\x84Li", true, false, "\xC3\xA4li"}};
  for (const Case& c : cases) {
    EXPECT_EQ(velmora::LoginFieldView::Shown(c.typed, c.focused, c.lit, "prompt"), c.shown) << c.typed;
  }
}

TEST_F(FirstMinutes, AfterLaterTheMenuOffersTheLoginFormAndEnterSubmitsIt) {
  auto d = Play(
      "start\nframes 1\ndump\npress LoginLater\npress MenuOpenButton\ndump\npress LoginButton\n"
      "type LoginInput Sam\nframes 1\ndump\n");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NE(Text(d[0], "LoginForm.Rules").find("/ . # $ [ ]"), std::string::npos)
      << "said before any refusal";
  EXPECT_TRUE(On(d[1], "LoginButton"));
  EXPECT_TRUE(On(d[1], "ScoresButton"));
  EXPECT_TRUE(On(d[2], "LoginForm"));
  EXPECT_EQ(Menu(d[2]), "closed");
  EXPECT_EQ(Text(d[2], "LoginInput.Text"), "sam") << "as it will be stored";

  engine::GameObject* input = engine::SceneManager::Current()->Find("LoginInput");
  ASSERT_NE(input, nullptr);
  input->GetComponent<engine::InputField>()->Submit();  // Enter
  d = Play("frames 3\npress MenuOpenButton\ndump\n");
  EXPECT_FALSE(On(d[0], "LoginForm"));
  EXPECT_EQ(d[0]["prefs"]["login"]["string"], "sam");
  EXPECT_FALSE(On(d[0], "LoginButton")) << "a stored login is not offered again";
}

// A rewarded video closed before its end pays nothing and says why, on either network.
TEST_F(FirstMinutes, ARewardedVideoClosedEarlySaysTheRewardNeedsTheWholeVideo) {
  for (const char* key : {"admod", "tellix"}) {
    SCOPED_TRACE(key);
    const std::string network = std::string(key) == "admod" ? "first" : "second";
    const auto d = Play("prefs-delete-all\nremote-set adtype \"" + std::string(key) +
                        "\"\nprefs-set login string sam\nstart\nframes 3\nads " + network +
                        " result skipped\npress MenuOpenButton\npress AdsCoinsButton\nframes 3\ndump\nads " +
                        network + " result finished\npress AdsCoinsButton\nframes 3\ndump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["alerts"], Json::array({"The reward needs the whole video"}));
    EXPECT_EQ(d[1]["alerts"], Json::array());
    EXPECT_EQ(d[1]["coins"].get<int>(), d[0]["coins"].get<int>() + 100);
  }
}

// The extra cell's step penalty is said by the step counter for a moment.
TEST_F(FirstMinutes, TheExtraCellSaysItsStepsByTheStepCounter) {
  const auto d = Play(
      "prefs-set login string sam\nprefs-set free_race_give_refs int 1\nprefs-set TutorialComplete int 1\n"
      "prefs-set currentLVL int 3\nstart\nframes 2\ndump\npress ExtraBottleButton\ndump\nadvance "
      "2.1\ndump\n");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_FALSE(On(d[0], "StepPenalty"));
  EXPECT_EQ(d[1]["steps"], d[0]["steps"].get<int>() + 10);
  EXPECT_TRUE(On(d[1], "StepPenalty"));
  EXPECT_EQ(Text(d[1], "StepPenalty.Text"), "+10 steps");
  EXPECT_FALSE(On(d[2], "StepPenalty"));
}

// A price the coins do not cover is dimmed; the race in use wears its badge.
TEST(PriceLook, OnlyAWholeNumberAboveTheCoinsIsUnaffordable) {
  struct Case {
    const char* price;
    int coins;
    bool affordable;
  };
  for (const Case& c : {Case{"400", 399, false}, Case{"400", 400, true}, Case{"SELECT", 0, true},
                        Case{"", 0, true}, Case{"99999999999999999999", 5, true}, Case{"12a", 0, true}}) {
    EXPECT_EQ(velmora::PriceLook::Affordable(c.price, c.coins), c.affordable) << c.price << " " << c.coins;
  }
}

TEST_F(FirstMinutes, TheShopDimsPricesTheCoinsDoNotCoverAndBadgesTheRaceInUse) {
  auto priceAlpha = [] {
    engine::GameObject* price = engine::SceneManager::Current()->Find("RaceShop.Buy.Price");
    return price ? price->GetComponentInChildren<engine::Text>()->color.a : -1.0f;
  };
  for (int coins : {300, 500}) {
    SCOPED_TRACE(coins);
    auto d = Play(
        "prefs-delete-all\nprefs-set login string sam\nprefs-set free_race_give_refs int 1\n"
        "prefs-set TutorialComplete int 1\nprefs-set money int " +
        std::to_string(coins) +
        "\nstart\nframes 1\npress MenuOpenButton\npress ShopOpenButton\nframes 1\ndump\n");
    EXPECT_TRUE(On(d[0], "RaceShop.InUse")) << "race 0 is the one in use";
    d = Play("press RaceShop.Next\nframes 1\ndump\n");
    EXPECT_EQ(Text(d[0], "RaceShop.Buy"), "400");
    EXPECT_FALSE(On(d[0], "RaceShop.InUse"));
    if (coins < 400) {
      EXPECT_LT(priceAlpha(), 1.0f) << "dimmed";
    } else {
      EXPECT_FLOAT_EQ(priceAlpha(), 1.0f);
    }
  }
}

// The first level with covered prisoners says once what the "?" means: it goes at a tap or after a while,
// and a later hidden level, or the same one after a relaunch, says nothing.
TEST_F(FirstMinutes, TheFirstHiddenLevelSaysOnceWhatTheQuestionMarkMeans) {
  const char* kReturning =
      "prefs-set login string sam\nprefs-set free_race_give_refs int 1\nprefs-set TutorialComplete int 1\n";
  auto d = Play(std::string(kReturning) + "prefs-set currentLVL int 4\nstart\nadvance 5\ndump\n");
  EXPECT_FALSE(On(d[0], "HiddenLevelWord")) << "not on a level without covered prisoners";
  d = Play(std::string("prefs-delete-all\n") + kReturning +
           "prefs-set currentLVL int 5\nstart\nframes 2\ndump\nadvance 5\ndump\nadvance 6\ndump\n");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_FALSE(On(d[0], "HiddenLevelWord")) << "not under the splash";
  EXPECT_TRUE(On(d[1], "HiddenLevelWord"));
  EXPECT_NE(Text(d[1], "HiddenLevelWord").find('?'), std::string::npos);
  EXPECT_EQ(d[1]["prefs"]["HiddenWordShown"]["int"], 1);
  EXPECT_FALSE(On(d[2], "HiddenLevelWord")) << "it goes by itself";
  d = Play("start\nadvance 5\ndump\n");  // a relaunch with the same store
  EXPECT_FALSE(On(d[0], "HiddenLevelWord"));
  d = Play(std::string("prefs-delete-all\n") + kReturning +
           "prefs-set currentLVL int 5\nstart\nadvance 5\ntap-empty\ndump\n");
  EXPECT_FALSE(On(d[0], "HiddenLevelWord")) << "a tap takes it away";
}

// Every button of every screen, on screens of every shape from a small phone to a landscape tablet, is on
// the screen, above the banner's strip and inside the frame of the card it sits on.
TEST_F(FirstMinutes, EveryScreensButtonsSitAboveTheBannerAndInsideTheirFrame) {
  const std::string returning =
      "prefs-delete-all\nprefs-set login string sam\nprefs-set free_race_give_refs int 1\n"
      "prefs-set TutorialComplete int 1\nstart\nframes 1\n";
  const std::vector<std::pair<const char*, std::string>> screens = {
      {"login form", "prefs-delete-all\nstart\nframes 1\n"},
      {"free race",
       "prefs-delete-all\nprefs-set login string sam\nprefs-set currentLVL int 2\nstart\nframes 2\n"},
      {"menu", returning + "press MenuOpenButton\n"},
      {"shop races", returning + "press MenuOpenButton\npress ShopOpenButton\n"},
      {"shop prisons", returning + "press MenuOpenButton\npress ShopOpenButton\ntoggle PrisonTab on\n"},
      {"scores", returning + "press MenuOpenButton\npress ScoresButton\nframes 5\n"},
      {"level list", returning + "press MenuOpenButton\npress LevelListButton\nframes 2\n"},
  };
  struct Shape {
    const char* name;
    int width, height;
  };
  const Shape shapes[] = {{"9:16", 1080, 1920}, {"9:19.5", 1170, 2532}, {"320 x 568", 640, 1136},
                          {"3:4", 1536, 2048},  {"4:3", 2048, 1536},    {"16:9 landscape", 2532, 1170}};
  for (const auto& [name, script] : screens) {
    Play(script);
    engine::Scene* scene = engine::SceneManager::Current();
    ASSERT_NE(scene, nullptr);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(name) + " on " + shape.name);
      engine::Screen::SetSize(shape.width, shape.height);
      Play("frames 1\n");
      const engine::Vector2 canvas = engine::Canvas::Size();
      int checked = 0;
      for (engine::Button* button : scene->FindObjectsOfType<engine::Button>()) {
        engine::GameObject* object = button->gameObject();
        bool onAdScreen = false, inList = false;
        engine::GameObject* frame = nullptr;
        for (engine::GameObject* up = object->parent(); up; up = up->parent()) {
          onAdScreen = onAdScreen || up->name().rfind("Ad", 0) == 0;
          inList = inList || up->name() == "LevelList.Content";
          auto* image = up->GetComponent<engine::Image>();
          const engine::Rect r = engine::RectTransform::CanvasRectOf(up);
          if (!frame && image && image->sprite == "ui_panel" && r.width < canvas.x - 1) frame = up;
        }
        if (onAdScreen || inList || !object->activeInHierarchy()) continue;  // the list's entries scroll
        const engine::Rect r = engine::RectTransform::CanvasRectOf(object);
        if (r.width >= canvas.x - 1 && r.height >= canvas.y - 20) continue;  // a clear layer catching taps
        EXPECT_TRUE(r.x >= -0.5f && r.x + r.width <= canvas.x + 0.5f && r.y + r.height <= canvas.y + 0.5f)
            << object->name() << " is off the screen";
        EXPECT_GE(r.y, velmora::BANNER_HEIGHT - 0.5f) << object->name() << " reaches under the banner";
        if (frame) {
          const engine::Rect f = engine::RectTransform::CanvasRectOf(frame);
          const float rim = 24;
          EXPECT_TRUE(r.x >= f.x + rim && r.x + r.width <= f.x + f.width - rim && r.y >= f.y + rim &&
                      r.y + r.height <= f.y + f.height - rim)
              << object->name() << " reaches out of " << frame->name();
        }
        ++checked;
      }
      EXPECT_GT(checked, 0);
    }
  }
}

// The launch splash never shows through the login form: the form stays see-through until the splash has
// gone (its buttons work all along), then shows as built.
TEST_F(FirstMinutes, TheLoginFormShowsOnceTheSplashHasGone) {
  auto alpha = [](const char* name) {
    engine::GameObject* o = engine::SceneManager::Current()->FindIncludingInactive(name);
    return o ? o->GetComponent<engine::Image>()->color.a : -1.0f;
  };
  Play("start\nframes 2\n");
  EXPECT_EQ(alpha("LoginForm.Panel"), 0.0f);
  EXPECT_EQ(alpha("LoginConfirm"), 0.0f);
  Play("advance 5\n");
  EXPECT_EQ(alpha("LoginForm.Panel"), 1.0f);
  EXPECT_EQ(alpha("LoginConfirm"), 1.0f);
  const auto d = Play("press LoginLater\ndump\n");
  EXPECT_FALSE(On(d[0], "LoginForm"));
}
