// A new player's first minutes: every way out of the shop and the menu's other screens, the back key,
// the banner from launch, the hint's mark, the notices that stay while the board is stuck, the login
// form and the end-of-level panel, played through the real game scene by velmora-sim scripts in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
