// velmora-sim: the script language, the dump and the options, through the real binary where exit status
// and streams matter and through SimDriver in-process for the rest.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

using engine::Json;
using velmora::sim::SimDriver;

namespace {

// Reads the bytes unchanged, line ends included. A file that cannot be opened gives an empty
// string, so a lost stream shows up in the checks on its content.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each output line has to be one complete JSON value; any other line makes parse throw and fails
// the test. Empty output gives an empty list, so callers check the size or use at before reading
// an entry.
std::vector<Json> DumpLines(const std::string& out) {
  std::vector<Json> dumps;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) dumps.push_back(Json::parse(line));
  return dumps;
}

// A scratch folder per test, for scripts, captured streams and preference files.
class SimBinaryTest : public ::testing::Test {
 protected:
  // What one finished process left behind: its exit status and both streams in full.
  struct Result {
    // Stays -1 unless the process exits normally, so it cannot be mistaken for a real exit status,
    // which is 0 or more.
    int status = -1;
    std::string out, err;
  };

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and the process id keep tests that run at the same time out of each other's
    // folders. A folder left by an earlier process with the same id is removed first.
    dir = std::filesystem::temp_directory_path() /
          (std::string("velmora-sim-test-") + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs velmora-sim with `options`, the script on standard input.
  Result Run(const std::string& script, const std::string& options = "") {
    { std::ofstream(dir / "script.sim", std::ios::binary) << script; }
    // The command goes through the shell. Paths built here are put in single quotes, but the
    // options are pasted in as they are, so callers quote any path in them. The script file is
    // closed by now, as its stream lived only inside the braces above.
    const std::string command = std::string("'") + VELMORA_SIM_PATH + "' " + options + " < '" +
                                (dir / "script.sim").string() + "' > '" + (dir / "out").string() + "' 2> '" +
                                (dir / "err").string() + "'";
    const int raw = std::system(command.c_str());
    Result r;
    // A process ended by a signal has no exit status, so a crash comes back as -1 and fails a
    // check for 0 as well as one for 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(dir / "out");
    r.err = ReadAll(dir / "err");
    return r;
  }

  std::filesystem::path dir;
};

// Ten frames at 60 a second make 10/60, about 0.1667 seconds. The time is compared with a
// tolerance because it is a floating-point number.
TEST_F(SimBinaryTest, FramesThenDumpReportsFrameTimeAndTheEngineMembersInOrder) {
  Result r = Run("frames 10\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto dumps = DumpLines(r.out);
  ASSERT_EQ(dumps.size(), 1u) << r.out;
  const Json& d = dumps[0];
  EXPECT_EQ(d["frame"], 10);
  ASSERT_TRUE(d["time"].is_number());
  EXPECT_NEAR(d["time"].get<double>(), 10.0 / 60.0, 1e-9);
  std::vector<std::string> keys;
  // The members are collected in the order they were printed, since that order is part of what is
  // promised to readers of the dump.
  for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
  // No scene loaded, so no ui.
  EXPECT_EQ(keys, (std::vector<std::string>{"frame", "time", "sounds", "vibrations", "urls", "quit", "log",
                                            "prefs"}));
  EXPECT_EQ(d["sounds"], Json::array());
  EXPECT_EQ(d["vibrations"], 0);
  EXPECT_EQ(d["quit"], false);
  EXPECT_EQ(d["prefs"], Json::object());
}

TEST_F(SimBinaryTest, ScriptErrorsExitWithStatus2NamingTheLineAndStopTheScript) {
  // Covers unknown commands, missing and extra words, and numbers of the wrong form or range:
  // 3000000000 is past the largest 32-bit int, 2147483647, and 1e999 is past the largest double.
  // The nan has to be refused although number parsers commonly accept it.
  const std::vector<std::string> badLines = {
      "bogus",
      "start-ish 1",
      "frames",
      "frames 1 2",
      "frames ten",
      "frames 1.5",
      "frames -1",
      "frames 99999999999",
      "advance",
      "advance soon",
      "advance -0.5",
      "advance nan",
      "prefs-set key",
      "prefs-set key int",
      "prefs-set key bool 1",
      "prefs-set key int 1.5",
      "prefs-set key int 12abc",
      "prefs-set key int 3000000000",
      "prefs-set key int 1 2",
      "prefs-set key float much",
      "prefs-set key float 1e999",
      "prefs-delete-all now",
      "dump everything",
      "quit now",
      "press",
      "press Anything",  // no scene
      "toggle Anything maybe",
      "toggle Anything on",
      "type Anything text",
  };
  for (const std::string& bad : badLines) {
    SCOPED_TRACE(bad);
    // The comment and the blank line count: the bad command is on line 3.
    Result r = Run("# setup\n\n" + bad + "\ndump\n");
    EXPECT_EQ(r.status, 2);
    // With a start position of 0, rfind matches only at the beginning, so this is a prefix check.
    EXPECT_EQ(r.err.rfind("error: line 3: ", 0), 0u) << r.err;
    // The first line break has to be the last character, which allows one line and no more.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "") << "nothing after the error runs";
  }
}

TEST_F(SimBinaryTest, CommentsBlankLinesAndQuit) {
  // The carriage return before the line break must not become part of the command. The unknown
  // command comes after quit, so a status of 0 shows that the rest of the script is not read.
  Result r = Run("  # indented comment\n\t\nframes 2   # trailing comment\r\ndump\nquit\nbogus\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dumps = DumpLines(r.out);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["frame"], 2);
}

// One key can hold an int and a float side by side, and setting one leaves the other. A string
// takes the rest of the line: blanks around it go, and a '#' starts a comment only at the start of
// a word.
TEST_F(SimBinaryTest, PrefsSetOfEachTypeShowsInPrefsAndDeleteAllEmptiesThem) {
  Result r =
      Run("prefs-set money int 3\n"
          "prefs-set money float 2.5\n"
          "prefs-set login string  Tom  No#1 Smith  # the comment goes\n"
          "prefs-set depth int -4\n"
          "prefs-set loginToken string s3cr3t-token\n"
          "dump\n"
          "prefs-delete-all\n"
          "dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dumps = DumpLines(r.out);
  ASSERT_EQ(dumps.size(), 2u);
  const Json& prefs = dumps[0]["prefs"];
  EXPECT_EQ(prefs["money"]["int"], 3);
  EXPECT_EQ(prefs["money"]["float"], 2.5);
  EXPECT_EQ(prefs["login"], Json({{"string", "Tom  No#1 Smith"}}))
      << "inner blanks and '#' inside a word kept";
  EXPECT_EQ(prefs["depth"]["int"], -4);
  EXPECT_EQ(prefs["loginToken"], Json({{"string", "<redacted>"}})) << "the scores token is never shown";
  // The whole output is searched, so the token may not turn up under another member, such as the
  // log, either.
  EXPECT_EQ(r.out.find("s3cr3t-token"), std::string::npos);
  EXPECT_EQ(dumps[1]["prefs"], Json::object());
}

// Each Run is a process of its own, so a value can reach the second one only through the file. The
// last run names no file and has to see nothing of it.
TEST_F(SimBinaryTest, PrefsFilePersistsBetweenRunsAndWithoutItARunStartsEmpty) {
  const std::string prefs = "--prefs '" + (dir / "player.db").string() + "'";
  ASSERT_EQ(Run("prefs-set CurrentLVL int 7\n", prefs).status, 0);
  Result second = Run("dump\n", prefs);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(DumpLines(second.out).at(0)["prefs"], Json({{"CurrentLVL", {{"int", 7}}}}));
  Result fresh = Run("dump\n");
  EXPECT_EQ(DumpLines(fresh.out).at(0)["prefs"], Json::object());
}

// A missing parent folder is an error and is not created. The full message is matched because it
// has to give both the file asked for and the reason.
TEST_F(SimBinaryTest, AnUnusablePrefsFileIsNamedWithItsReason) {
  const std::string folder = (dir / "no-such-folder").string();
  Result r = Run("dump\n", "--prefs '" + folder + "/p.db'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("velmora-sim: cannot use the preferences file '" + folder + "/p.db': the folder " +
                       folder + " does not exist\n"),
            std::string::npos)
      << r.err;
}

TEST_F(SimBinaryTest, ScriptFileOptionAndBadOptions) {
  { std::ofstream(dir / "file.sim") << "frames 3\ndump\n"; }
  // The two scripts run different numbers of frames, so a result of 3 shows that the file was read
  // and standard input was ignored.
  Result fromFile = Run("frames 99\n", "--script '" + (dir / "file.sim").string() + "'");
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(DumpLines(fromFile.out).at(0)["frame"], 3);

  // An unknown option, options without their value, a script that does not exist, a preferences
  // file that cannot be used and an option given twice. All have to fail before the script starts,
  // hence the empty output below.
  const std::vector<std::string> badOptions = {
      "--bogus",
      "--prefs",
      "--script",
      "--script '" + (dir / "missing.sim").string() + "'",
      "--prefs '" + (dir / "no-such-folder" / "p.db").string() + "'",
      "--script a --script b",
  };
  for (const std::string& options : badOptions) {
    SCOPED_TRACE(options);
    Result r = Run("dump\n", options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
  }
}

// In-process: the driver with a string script.
class SimDriverTest : public ::testing::Test {
 protected:
  // May be called several times in one test. The driver is the same one, so its frame count and
  // pending log lines carry on, and the output grows until a test empties it.
  int Run(const std::string& script) {
    std::istringstream in(script);
    return driver.Run(in);
  }
  std::vector<Json> Dumps() const { return DumpLines(out.str()); }

  // The streams have to be declared before the driver: members are built in this order, and the
  // driver is given references to both.
  std::ostringstream out, err;
  SimDriver driver{out, err};
};

// A driver given a data folder (the fuzzer's, one per process) makes no file and no folder of its own:
// the database lives in memory, and the folder outlives the driver.
TEST(SimDriverReuse, AGivenDataFolderIsUsedAsItIsAndKept) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-reuse-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, so it needs the string's own
  // buffer, and the path is taken from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  // Both rounds share the folder but build a new driver. The first stores a remote value and reads
  // it back; the second only reads, and null shows that the value went away with the first driver.
  for (int run = 0; run < 2; ++run) {
    std::ostringstream out, err;
    SimDriver driver(out, err, folder.string());
    EXPECT_EQ(driver.DataPath(), folder.string());
    std::istringstream script(run == 0 ? "remote-set adtype \"second\"\nremote-get adtype\n"
                                       : "remote-get adtype\n");
    ASSERT_EQ(driver.Run(script), 0) << err.str();
    EXPECT_EQ(out.str(), run == 0 ? "\"second\"\n" : "null\n");  // nothing carried from run to run
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // This would be the database's file if it were kept on disk.
  EXPECT_FALSE(std::filesystem::exists(folder / "realtime.sqlite"));
  std::filesystem::remove_all(folder);
}

TEST_F(SimDriverTest, LogHoldsTheLinesSinceTheLastDump) {
  // Logged before the first Run, yet it appears in the first dump, so the driver gathers lines
  // from its construction on.
  engine::Debug::Log("before");
  ASSERT_EQ(Run("dump\n"), 0);
  engine::Debug::LogWarning("careful");
  engine::Debug::LogError("broken");
  ASSERT_EQ(Run("dump\ndump\n"), 0);
  auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0]["log"], Json::parse(R"([["info","before"]])"));
  EXPECT_EQ(dumps[1]["log"], Json::parse(R"([["warning","careful"],["error","broken"]])"));
  // The dump just before took both lines with it, so the next one has an empty list and not a
  // repeat.
  EXPECT_EQ(dumps[2]["log"], Json::array());
}

TEST_F(SimDriverTest, RunLengthsHaveALimitAndBadWordsAreEchoedShortAndEscaped) {
  const std::string limit = std::to_string(SimDriver::kMaxFrames);
  struct Case {
    std::string line;
    std::string error;  // "" when the line runs
  };
  // The limit itself runs; a byte-order mark before the first line is skipped.
  EXPECT_EQ(Run("\xEF\xBB\xBF"
                "frames " +
                limit + "\nadvance 0.5\ndump\n"),
            0)
      << err.str();
  ASSERT_EQ(Dumps().size(), 1u);
  // The limit holds for each command, not for the script: a full run followed by half a second,
  // which is 30 frames, ends 30 frames above it.
  EXPECT_EQ(Dumps()[0]["frame"], SimDriver::kMaxFrames + 30);

  // The word at fault is printed in ASCII with other bytes as escapes, so it cannot disturb a
  // terminal, and is cut after 32 characters: of 300 sevens, 268 are only counted. In these
  // literals the byte-order mark stands apart from the text after it, because \xBF followed by the
  // f of frames would be read as one longer escape.
  const Case cases[] = {
      {"frames " + std::to_string(SimDriver::kMaxFrames + 1),
       "frames: " + std::to_string(SimDriver::kMaxFrames + 1) + " is above the limit of " + limit +
           " frames in one command"},
      {"frames 2147483647", "frames: 2147483647 is above the limit of " + limit + " frames in one command"},
      {"advance 3600.02", "advance: '3600.02' seconds is above the limit of 3600 seconds in one command"},
      {"advance 1e300", "advance: '1e300' seconds is above the limit of 3600 seconds in one command"},
      {"frames \x1b[2J\x07", R"(frames: '\x1b[2J\x07' is not a whole number)"},
      {"prefs-set key int " + std::string(300, '7'),
       "prefs-set: '" + std::string(32, '7') + "' (268 more bytes) is not an int"},
      {"bogus\x01it's", R"(unknown command 'bogus\x01it\'s')"},
      {"frames caf\xc3\xa9", R"(frames: 'caf\xc3\xa9' is not a whole number)"},
      {"\xEF\xBB\xBF"
       "frames 1",
       R"(unknown command '\xef\xbb\xbfframes')"},  // a mark only opens a script
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    out.str("");
    err.str("");
    EXPECT_EQ(Run("frames 1\n" + c.line + "\n"), 2);
    EXPECT_EQ(err.str(), "error: line 2: " + c.error + "\n");
  }
}

// Time is turned into frames at 60 a second and rounded up: 0.01 s is 0.6 of a frame and runs 1,
// and 0.51 s is 30.6 and runs 31. Neither 0.7 nor 2.3 is exact in binary, yet they must give 42
// and 138 without an extra frame.
TEST_F(SimDriverTest, AdvanceRunsWholeFramesRoundedUp) {
  struct Case {
    const char* seconds;
    int frames;
  };
  const Case cases[] = {{"0", 0},      {"0.1", 6},  {"0.7", 42},  {"1", 60},
                        {"1.75", 105}, {"0.01", 1}, {"0.51", 31}, {"2.3", 138}};
  int total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    out.str("");
    ASSERT_EQ(Run(std::string("advance ") + c.seconds + "\ndump\n"), 0) << err.str();
    // The driver keeps counting between scripts, so the expected frame is the running sum: 0, 6,
    // 48, 108, 213 and so on up to 383.
    total += c.frames;
    EXPECT_EQ(Dumps().at(0)["frame"], total);
  }
}

TEST_F(SimDriverTest, GameMembersGoBetweenTimeAndTheEngineTailAndDiscardedOnesAreLeftOut) {
  // The last argument names the member to stand in front of. No scene is loaded and the dump has
  // no ui, but the place is still honoured: this member comes before the one added without a
  // place.
  driver.AddDumpMember(
      "probeBeforeUi", [] { return Json(4); }, "ui");
  driver.AddDumpMember("probeTail", [] { return Json::array({"hi"}); });
  // A discarded value is how a member says it has nothing to report; its key is then left out and
  // not printed as null.
  driver.AddDumpMember("probeAbsent", [] { return Json(Json::value_t::discarded); });
  ASSERT_EQ(Run("dump\n"), 0);
  const Json d = Dumps().at(0);
  std::vector<std::string> keys;
  for (auto it = d.begin(); it != d.end(); ++it) {
    // Only the probes and a few fixed members are compared, so the test does not depend on the
    // rest of the dump.
    if (it.key().rfind("probe", 0) == 0 || it.key() == "frame" || it.key() == "time" ||
        it.key() == "sounds" || it.key() == "prefs") {
      keys.push_back(it.key());
    }
  }
  EXPECT_EQ(keys,
            (std::vector<std::string>{"frame", "time", "probeBeforeUi", "probeTail", "sounds", "prefs"}));
  EXPECT_EQ(d["probeTail"], Json::array({"hi"}));
}

// A small interface: buttons in each state, a toggle, an input field and a plain object.
class SimControlsTest : public SimDriverTest {
 protected:
  // Loads the scene directly, so that scripts can use the controls without a start command.
  void SetUp() override {
    engine::SceneManager::Register(0, "Controls", [this](engine::Scene& scene) {
      engine::GameObject* canvas = scene.CreateObject("Canvas");
      canvas->AddComponent<engine::Canvas>();
      auto button = [&](const std::string& name) {
        engine::GameObject* o = canvas->CreateChild(name);
        o->AddComponent<engine::Image>();
        auto* b = o->AddComponent<engine::Button>();
        // The name is copied into the listener because the listener outlives this helper's
        // argument. Each click is recorded by name, so a press that reached the wrong button would
        // show.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
      };
      button("Go");
      // The label is a child object; its text is expected to appear under Go in the dump.
      canvas->FindChild("Go")->CreateChild("Go.Label")->AddComponent<engine::Text>()->text = "Go!";
      button("Locked")->interactable = false;
      button("Hidden")->gameObject()->SetActive(false);
      auto* toggle = canvas->CreateChild("Sound")->AddComponent<engine::Toggle>();
      toggle->onValueChanged.AddListener([this](bool on) { toggled.push_back(on); });
      canvas->CreateChild("Login")->AddComponent<engine::InputField>();
      canvas->CreateChild("Title")->AddComponent<engine::Text>()->text = "first";
      canvas->CreateChild("Title")->AddComponent<engine::Text>()->text = "second";
      // Sits outside the canvas and has no control, so it can be found by name but is not part of
      // the interface.
      scene.CreateObject("Plain");
    });
    engine::SceneManager::LoadNow(0);
  }

  std::vector<std::string> clicks;
  std::vector<bool> toggled;
};

// Pressing a locked or hidden button is not a script error: the frame runs and nothing is clicked,
// as for a player.
TEST_F(SimControlsTest, PressToggleAndTypeActAsAPlayerWould) {
  ASSERT_EQ(Run("press Go\npress Locked\npress Hidden\n"
                "toggle Sound off\ntoggle Sound off\ntoggle Sound on\n"
                "type Login  ada lovelace\ndump\n"),
            0)
      << err.str();
  EXPECT_EQ(clicks, std::vector<std::string>{"Go"});
  // The toggle starts on, so the first off is a change, the second is not and calls no listener,
  // and the last turns it on again.
  EXPECT_EQ(toggled, (std::vector<bool>{false, true}));
  const Json d = Dumps().at(0);
  // Three presses and three toggles make the 6 frames.
  EXPECT_EQ(d["frame"], 6) << "each press and toggle runs one frame; type runs none";
  const Json& ui = d["ui"];
  EXPECT_EQ(ui["Go"], Json::parse(R"({"active":true,"text":"Go!","interactable":true})"));
  EXPECT_EQ(ui["Locked"], Json::parse(R"({"active":true,"interactable":false})"));
  EXPECT_EQ(ui["Hidden"]["active"], false);
  EXPECT_EQ(ui["Sound"], Json::parse(R"({"active":true,"interactable":true})"));
  EXPECT_EQ(ui["Login"]["text"], "ada lovelace");
  EXPECT_EQ(ui["Title"]["text"], "first") << "duplicate names: the first in tree order";
  EXPECT_FALSE(ui.contains("Plain")) << "not an interface object";
}

TEST_F(SimControlsTest, ControlErrorsNameTheObject) {
  struct Case {
    const char* line;
    const char* message;
  };
  // An object that exists but lacks the control gets a different message from a name that is not
  // found, so a script's writer can tell a wrong name from a wrong command.
  const Case cases[] = {
      {"press Plain", "error: line 1: press: object 'Plain' has no button\n"},
      {"press Nobody", "error: line 1: press: no object is called 'Nobody'\n"},
      {"toggle Go on", "error: line 1: toggle: object 'Go' has no toggle\n"},
      {"type Sound x", "error: line 1: type: object 'Sound' has no input field\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The stream is emptied for each case because the whole of it is compared with a single
    // message.
    err.str("");
    EXPECT_EQ(Run(std::string(c.line) + "\n"), 2);
    EXPECT_EQ(err.str(), c.message);
  }
}

}  // namespace
