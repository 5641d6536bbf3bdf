// The tutorial: the step list with its pointers, the shop tutorial of level 7 and the text tutorial,
// played through the real game scene by velmora-sim scripts in-process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "tests/SimSession.h"

using engine::Json;
using velmora::sim::SimDriver;

namespace {

// Plays text scripts through the simulator and checks the JSON it prints. Play returns one entry
// per "dump" command, so d[0] is the first dump in the script, d[1] the second, and adding a dump
// shifts every later index. On reads whether a named interface object is showing, and Stored reads
// a saved integer. The scripts set preferences before "start", so the game boots with them.
class TutorialSim : public velmora::test::ScriptedGame {
 protected:
  static bool On(const Json& d, const std::string& name) { return d["ui"][name]["active"].get<bool>(); }
  // Gives a null value for a key that was never saved, so a test can tell that apart from a stored
  // 0.
  static Json Stored(const Json& d, const std::string& key) {
    return d["prefs"].contains(key) ? d["prefs"][key]["int"] : Json();
  }
};

// The six dumps follow the login, one second of waiting, the tap on cell 0, the pour from 0 into
// 2, the tap on cell 1 and the pour from 1 into 2.
TEST_F(TutorialSim, NewPlayerOnLevelOneIsLedMoveByMoveWithPointerAndHints) {
  // Level 1: cells 0 and 1 hold two colours each, cell 2 is empty.
  const auto d = Play(
      "start\npress LoginLater\ndump\nadvance 1\ndump\ntap-bottle 0\ndump\nadvance 0.5\ntap-bottle 2\n"
      "advance 2\ndump\ntap-bottle 1\ndump\ntap-bottle 2\nadvance 3\ndump\n");
  EXPECT_TRUE(On(d[0], "Education.Text0"));
  EXPECT_EQ(d[0]["ui"]["Education.Text0"]["text"], "Tap a cell to open its door");
  EXPECT_TRUE(On(d[0], "Tutorial.Step0"));
  EXPECT_TRUE(d[0]["tutorialPointer"].is_null()) << "the pointer waits its delay";
  // The saved number is one ahead of the step on screen: 1 while Step0 shows, and 3 while Step2
  // shows.
  EXPECT_EQ(Stored(d[0], "TutorialStep"), 1);
  // Over cell 0, bobbing above it.
  const Json& cell0 = d[1]["bottles"][0]["pos"];
  ASSERT_TRUE(d[1]["tutorialPointer"].is_array());
  EXPECT_NEAR(d[1]["tutorialPointer"][0].get<float>(), cell0[0].get<float>(), 7.0f)
      << "within the cell's length";
  // Positions are x then y with y pointing up, so the pointer must be more than 3 units above the
  // cell's centre.
  EXPECT_GT(d[1]["tutorialPointer"][1].get<float>(), cell0[1].get<float>() + 3);

  EXPECT_EQ(d[2]["selected"], 0) << "the hints never take the board's taps";
  EXPECT_TRUE(On(d[2], "Education.Text1"));
  EXPECT_FALSE(On(d[2], "Education.Text0"));
  EXPECT_TRUE(On(d[2], "Tutorial.Step1"));
  EXPECT_TRUE(d[2]["tutorialPointer"].is_null()) << "the first pointer went with its step";

  // One finished pour makes one history entry; selecting a cell made none.
  EXPECT_EQ(d[3]["history"], 1);
  EXPECT_TRUE(On(d[3], "Education.Text2"));
  EXPECT_TRUE(On(d[3], "Tutorial.Step2"));
  ASSERT_TRUE(d[3]["tutorialPointer"].is_array()) << "over the cell whose top joins the landed colour";
  EXPECT_NEAR(d[3]["tutorialPointer"][0].get<float>(), d[3]["bottles"][1]["pos"][0].get<float>(), 7.0f);
  EXPECT_EQ(Stored(d[3], "TutorialStep"), 3);

  EXPECT_FALSE(On(d[4], "Education")) << "a tap hides the third hint and the text tutorial";
  EXPECT_FALSE(On(d[4], "Tutorial.Step2"));
  // The second pour brings the matching colours together in cell 2 and completes it.
  EXPECT_EQ(d[5]["filled"], 1);
  EXPECT_EQ(Stored(d[5], "TutorialStep"), 3) << "both mechanisms leave the step at 3";
  EXPECT_FALSE(On(d[5], "Education.Text2")) << "switched again, but unseen with its tutorial";
}

// Both ways out of the login form, putting it off and entering a name, must lead to the first
// hint.
TEST_F(TutorialSim, FirstLaunchReadsLoginFormThenTheHints) {
  auto d = Play("start\ndump\npress LoginLater\nframes 1\ndump\n");
  EXPECT_TRUE(On(d[0], "LoginForm"));
  EXPECT_FALSE(On(d[0], "Education.Text0")) << "no hint under the form";
  EXPECT_FALSE(On(d[1], "LoginForm"));
  EXPECT_TRUE(On(d[1], "Education.Text0"));

  SimDriver registering(out, err);
  // Cleared before the second run so that the stream holds only that run's single dump and can be
  // parsed whole.
  out.str("");
  std::istringstream script("start\ntype LoginInput ada\npress LoginConfirm\nframes 10\ndump\n");
  ASSERT_EQ(registering.Run(script), 0) << err.str();
  const Json r = Json::parse(out.str());
  EXPECT_FALSE(On(r, "LoginForm"));
  EXPECT_TRUE(On(r, "Education.Text0"));
}

// Cell 0 is tapped before the first pointer's delay is over, and two seconds are then enough for
// the next step's pointer to appear.
TEST_F(TutorialSim, AStepFinishedEarlyNeverShowsItsPointer) {
  const auto d = Play("start\npress LoginLater\ntap-bottle 0\nadvance 2\ndump\n");
  EXPECT_FALSE(On(d[0], "Tutorial.Step0"));
  ASSERT_TRUE(d[0]["tutorialPointer"].is_array());
  // A pointer left from Step0 would hover above cell 0, so a smaller y proves that it belongs to
  // the later step.
  EXPECT_LT(d[0]["tutorialPointer"][1].get<float>(), d[0]["bottles"][0]["pos"][1].get<float>())
      << "only the next step's pointer, over the empty cell below";
}

// A saved step N resumes at hint N; at 3 the hints are used up and none shows.
TEST_F(TutorialSim, SavedStepsResumeTheTextTutorialOnLevelOne) {
  struct Case {
    int step;
    const char* shown;  // "" for none
  };
  for (const Case& c : {Case{1, "Education.Text1"}, Case{2, "Education.Text2"}, Case{3, ""}}) {
    SCOPED_TRACE(c.step);
    // Each round wipes what the previous one saved. The stored login lets the hints show without a
    // script line that dismisses the form.
    const auto d = Play("prefs-delete-all\nprefs-set login string tester\nprefs-set TutorialStep int " +
                        std::to_string(c.step) + "\nstart\nframes 1\ndump\n");
    for (int i = 0; i < 3; ++i) {
      const std::string name = "Education.Text" + std::to_string(i);
      // Checks the expected hint and the absence of the others at once; the empty name matches no
      // hint, so all three must be off.
      EXPECT_EQ(On(d[0], name), name == c.shown) << name;
    }
  }
}

TEST_F(TutorialSim, CompletedTutorialShowsNothingAndLevelSevenPlaysTheShopTutorialOnce) {
  auto d = Play("prefs-set TutorialComplete int 1\nstart\nframes 1\ndump\n");
  EXPECT_FALSE(On(d[0], "Education"));
  EXPECT_FALSE(On(d[0], "Tutorial"));
  EXPECT_FALSE(On(d[0], "Education.Text0"));

  d = Play(
      "prefs-delete-all\nprefs-set TutorialStep int 3\nprefs-set currentLVL int 7\nstart\nframes 1\ndump\n"
      "advance 4.9\ndump\nadvance 0.2\ndump\npress ShopCloseButton\ndump\n");
  EXPECT_TRUE(On(d[0], "ShopTutorial"));
  EXPECT_FALSE(On(d[0], "Education.Text0")) << "not on level 1";
  EXPECT_FALSE(On(d[1], "ShopPanel"));
  // Completion is saved only when the shop opens, so quitting during the wait leaves the tutorial
  // to be played again.
  EXPECT_TRUE(Stored(d[1], "TutorialComplete").is_null());
  EXPECT_TRUE(On(d[2], "ShopPanel"));
  EXPECT_FALSE(On(d[2], "ShopTutorial"));
  EXPECT_FALSE(On(d[2], "MainMenu"));
  // This is the key that, set to 1 in the first script, kept both tutorials hidden.
  EXPECT_EQ(Stored(d[2], "TutorialComplete"), 1);
  EXPECT_TRUE(On(d[3], "MainMenu")) << "closing the shop leaves the player in the menu";
}

// Six seconds is longer than the shop tutorial's wait, so only the unfinished step, 1 instead of
// 3, can be holding it back.
TEST_F(TutorialSim, ShopTutorialWaitsForAnExhaustedStepList) {
  const auto d = Play("prefs-set TutorialStep int 1\nprefs-set currentLVL int 7\nstart\nadvance 6\ndump\n");
  EXPECT_FALSE(On(d[0], "ShopPanel"));
  EXPECT_FALSE(d[0]["prefs"].contains("TutorialComplete"));
}

// Level 1 counts as passed and level 2 is current, which has the free race on offer. The first
// dump comes right after taking it, the second five seconds later, when the shop has replaced the
// last hint.
TEST_F(TutorialSim, TakingTheFreeRaceEndsTheTextTutorialInTheShop) {
  const auto d = Play(
      "prefs-set pasedLVL1 int 1\nprefs-set currentLVL int 2\nstart\nframes 2\npress FreeRace.Take\n"
      "dump\nadvance 5\ndump\n");
  EXPECT_TRUE(On(d[0], "Education.Text3"));
  EXPECT_TRUE(On(d[0], "Education.Panel"));
  EXPECT_FALSE(On(d[0], "MenuPanel")) << "the free race closed the menu";
  EXPECT_TRUE(On(d[1], "ShopPanel"));
  EXPECT_FALSE(On(d[1], "Education.Text3"));
  EXPECT_FALSE(On(d[1], "Education.Panel"));
  // Ending by this route saves the same completion mark as the shop tutorial of level 7.
  EXPECT_EQ(Stored(d[1], "TutorialComplete"), 1);
}

}  // namespace
