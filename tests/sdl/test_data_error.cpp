// The window app with a broken data file: it stops with a non-zero status, says why on the console and
// shows the same message in the window instead of a black screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/GameData.h"
#include "tests/sdl/Picture.h"

namespace velmora::sdltest {
namespace {

namespace fs = std::filesystem;

// Stream-buffer iterators keep whitespace and newlines as they are. A file that cannot be opened
// gives an empty string, which the callers' searches then report as not found.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DataErrorWindow, ABrokenDataFileIsShownInTheWindowAndEndsWithAnError) {
  std::string pattern = (fs::temp_directory_path() / "velmora-window-data-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  // The edit is made on a copy, so the real assets stay intact. Nothing but data is copied, so the
  // app has to show its message with an assets folder that holds nothing else.
  fs::copy(fs::path(AssetsDir()) / "data", dir / "data", fs::copy_options::recursive);
  {
    std::string board = ReadAll(dir / "data" / "board.json");
    const std::string field = "\"cameraSize\": ";
    const size_t at = board.find(field);
    ASSERT_NE(at, std::string::npos);
    // The old value runs from the end of the field name to the next newline, comma or brace. With
    // the field found at 10 and a value "5," the name takes 14 characters, the comma is at 25, and
    // 25 - 10 - 14 = 1 character is replaced.
    board.replace(at + field.size(), board.find_first_of("\n,}", at) - at - field.size(), "-3");
    std::ofstream(dir / "data" / "board.json", std::ios::binary | std::ios::trunc) << board;
  }
  // The cd makes the relative names shot.png, out and err land in the test's folder. The SDL
  // variables remove the need for a display or a sound device, and --frames bounds the run.
  const std::string command =
      "cd '" + dir.string() + "' && VELMORA_ASSETS='" + dir.string() +
      "' SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy '" + VELMORA_APP_PATH +
      "' --data '" + (dir / "save").string() + "' --frames 3 --screenshot shot.png > out 2> err";
  // system returns a wait status, not the exit code, so WIFEXITED has to hold before WEXITSTATUS
  // means anything.
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string message = (dir / "data" / "board.json").string() +
                              ": board: field 'cameraSize' must be from 0.01 to 1000 (it is -3)";
  EXPECT_NE(ReadAll(dir / "err").find("velmora: " + message), std::string::npos) << ReadAll(dir / "err");

  Picture shot;
  ASSERT_TRUE(shot.Load((dir / "shot.png").string()));
  int light = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const Hsv p = ToHsv(shot.At(x, y));
      // Bright and nearly colourless pixels stand for the message's text: white has v = 1 and s =
      // 0 and counts, while a black screen would leave the count at 0.
      if (p.v > 0.8f && p.s < 0.2f) ++light;
    }
  }
  EXPECT_GT(light, 1000) << "the message is not drawn";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace velmora::sdltest
