// A broken or senseless data file stops the game at start with the loader's message, in the headless
// driver and in velmora-sim alike.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "scene/GameData.h"
#include "scene/SimGame.h"
#include "scene/StartupCheck.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;
using engine::Json;

namespace {

// Binary mode keeps the bytes as they are, so program output can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of assets/data in a folder of its own, named by VELMORA_ASSETS while the test runs.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asked before VELMORA_ASSETS points at the copy; after that the copy would be its own source.
    const std::string real = velmora::AssetsDir();
    std::string pattern = (fs::temp_directory_path() / "velmora-data-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer, and
    // pattern names the folder only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(fs::path(real) / "data", dir / "data", fs::copy_options::recursive);
    setenv("VELMORA_ASSETS", dir.c_str(), 1);
  }
  // The error_code form of remove_all does not throw, so a failed clean-up cannot end the test
  // run.
  void TearDown() override {
    unsetenv("VELMORA_ASSETS");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Changes one value and rewrites the whole file. The pointer walks members and array places
  // alike: "/colors/1/hex" is the hex of the second colour. The output stream is a temporary,
  // flushed and closed at the end of its statement, so the next reader sees the full text.
  void Set(const std::string& file, const std::string& pointer, const Json& value) {
    const fs::path path = dir / "data" / file;
    Json root = Json::parse(ReadAll(path));
    root[Json::json_pointer(pointer)] = value;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << root.dump(2);
  }
  fs::path dir;
};

TEST_F(DataFiles, ASenselessOrBrokenFileIsRefusedWithItsFieldAndTheAllowedRange) {
  std::string error;
  ASSERT_TRUE(velmora::CheckGameData(error)) << error;  // the shipped data is sound

  struct Case {
    const char* file;
    const char* pointer;
    Json value;
    // Matched as a part of the error, so a row may give only its beginning, as the one for
    // "/races" does.
    const char* message;  // after "<folder>/data/<file>: "
  } cases[] = {
      {"board.json", "/board/cameraSize", 0, "board: field 'cameraSize' must be from 0.01 to 1000 (it is 0)"},
      {"board.json", "/board/cameraSize", -41,
       "board: field 'cameraSize' must be from 0.01 to 1000 (it is -41)"},
      {"board.json", "/bottle/colliderSize", Json::array({4.2, -1}),
       "bottle: field 'colliderSize[1]' must be from 0.01 to 1000 (it is -1)"},
      {"board.json", "/prisoner/size", Json::array({0, 3.4}),
       "prisoner: field 'size[0]' must be from 0.01 to 1000 (it is 0)"},
      {"board.json", "/board/anchor", "left", "board: field 'anchor' must be an array of numbers"},
      {"motion.json", "/moveTime", 1e38, "field 'moveTime' must be from 0.001 to 10 (it is 1e+38)"},
      {"motion.json", "/selectTime", -0.25, "field 'selectTime' must be from 0.001 to 10 (it is -0.25)"},
      {"motion.json", "/rightDrop/length", 0, "rightDrop: field 'length' must be from 0.001 to 10 (it is 0)"},
      {"motion.json", "/xWrongGap", -0.3, "field 'xWrongGap' must be from 0 to 4 (it is -0.3)"},
      {"palette.json", "/colors/1/hex", "#zz0000",
       "colors[1]: field 'hex' must be a colour like \"#RRGGBB\""},
      {"catalogues.json", "/races", 7, "field 'races'"},
  };
  // Kept beside data rather than in it, so emptying data between cases leaves it whole, and taken
  // before the first Set.
  const fs::path pristine = dir / "pristine";
  fs::copy(dir / "data", pristine, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + c.pointer);
    // Each case starts from sound files; otherwise the field broken by the case before could be
    // the one reported.
    fs::remove_all(dir / "data");
    fs::copy(pristine, dir / "data", fs::copy_options::recursive);
    Set(c.file, c.pointer, c.value);
    const std::string lead = (dir / "data" / c.file).string() + ": ";

    error.clear();
    EXPECT_FALSE(velmora::CheckGameData(error));
    // rfind from position 0 can match only there, so this asks whether the error starts with the
    // file's path.
    EXPECT_EQ(error.rfind(lead, 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;

    // The driver's start gives the same message at once instead of waiting for a board.
    engine::RuntimeScope launch(velmora::test::Options());
    engine::HeadlessBackend backend;
    // Counts the steps asked for while starting; zero means the refusal came before any frame.
    int frames = 0;
    std::string startError;
    EXPECT_FALSE(velmora::SimStart([&] { backend.Step(1), ++frames; }, startError));
    EXPECT_EQ(startError, "start: " + error);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(engine::SceneManager::Current(), nullptr);
  }
}

TEST_F(DataFiles, VelmoraSimStopsAtStartWithTheLoadersMessage) {
  Set("motion.json", "/moveTime", 1e38);
  // The quotes keep the paths whole in the shell, and /dev/null as input means the program cannot
  // wait for a typed command. It inherits VELMORA_ASSETS from this process.
  const std::string command = std::string("'") + VELMORA_SIM_PATH + "' < /dev/null > '" +
                              (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
  // system returns a wait status, not the exit code, so it is taken apart with the two macros
  // below.
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadAll(dir / "out"), "");
  EXPECT_EQ(ReadAll(dir / "err"), "velmora-sim: " + (dir / "data" / "motion.json").string() +
                                      ": field 'moveTime' must be from 0.001 to 10 (it is 1e+38)\n");
}

}  // namespace
