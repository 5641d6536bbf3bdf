// The real window under a virtual X server: two clicks make the first move of level 1 and the screen shows
// the prisoners in their new cell. Needs xvfb-run, xdotool and ImageMagick's import; skipped without them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/Element.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/FoundVector.h"
#include "engine/Input.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "presentation/ElementDraw.h"
#include "scene/HeadlessGame.h"
#include "tests/sdl/Picture.h"
#include "tests/support/TestRuntime.h"

namespace velmora::sdltest {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Point {
  int x = 0, y = 0;  // window pixels, y down
};

struct Prisoner {
  Point at;
  Rgb colour;
};

struct Expected {
  std::string error;
  Point from, to;                 // click points: the centres of cells 0 and 2
  std::vector<Prisoner> initial;  // what cell 0 shows at the start
  std::vector<Prisoner> arrived;  // what cell 2 holds after the move
};

bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

Point ToWindow(engine::Vector3 world) {
  const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
  return {static_cast<int>(s.x), engine::Screen::height() - 1 - static_cast<int>(s.y)};
}

// The same move played on the headless backend, to know where to click and what must appear.
Expected PlayHeadless() {
  Expected out;
  engine::RuntimeScope launch(velmora::test::Options());
  engine::PlayerPrefs::SetString("login", "tester");  // a returning player: no login form over the board
  {
    engine::HeadlessBackend backend;
    engine::Screen::SetSize(kWidth, kHeight);
    std::string error;
    if (!SimStart([&backend] { backend.Step(1); }, error)) {
      out.error = error;
      return out;
    }
    BottleFactory* factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
    std::vector<Bottle*> bottles = factory->Bottles();
    if (bottles.size() < 3) {
      out.error = "level 1 has fewer than three cells";
      return out;
    }
    const engine::Vector3 from = bottles[0]->transform().position(), to = bottles[2]->transform().position();
    out.from = ToWindow(from);
    out.to = ToWindow(to);
    auto shown = [](Bottle* bottle) {
      std::vector<Prisoner> list;
      for (Element* e : bottle->Elements()) {
        ElementDraw* draw = e->DrawElement();
        if (!draw || !draw->_ColorSprite || e->IsHide()) continue;
        const engine::Color c = e->ElementColor();
        // The uniform fills the lower half of the figure; the head covers its middle.
        const engine::Vector3 middle = draw->_ColorSprite->transform().position();
        const float below = draw->_ColorSprite->WorldSize().y * 0.22f;
        list.push_back({ToWindow({middle.x, middle.y - below, middle.z}), {c.r, c.g, c.b}});
      }
      return list;
    };
    out.initial = shown(bottles[0]);
    backend.TapWorld(from.XY());
    backend.Step(1);
    backend.TapWorld(to.XY());
    backend.Step(150);
    out.arrived = shown(bottles[2]);
    if (out.arrived.empty()) out.error = "the move from cell 0 to cell 2 was refused";
    engine::SceneManager::Clear();  // while the backend is still there
  }
  return out;
}

// Share of the pixels around p that look like the colour.
float Coverage(const Picture& pic, Point p, Rgb colour) {
  int matching = 0, total = 0;
  for (int dy = -5; dy <= 5; ++dy) {
    for (int dx = -5; dx <= 5; ++dx) {
      if (!pic.Contains(p.x + dx, p.y + dy)) continue;
      ++total;
      if (LooksLike(pic.At(p.x + dx, p.y + dy), colour)) ++matching;
    }
  }
  return total ? static_cast<float>(matching) / static_cast<float>(total) : 0;
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

void Touch(const std::filesystem::path& p) {
  std::ofstream(p) << "1\n";
}

// Polls the driver's latest screenshot until it passes the check or the time is up.
bool WaitForPicture(const std::filesystem::path& shot, double seconds,
                    const std::function<bool(const Picture&)>& check, Picture& last) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    Picture p;
    if (Exists(shot) && p.Load(shot.string())) {
      last = p;
      if (check(p)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return false;
}

bool AllShown(const Picture& pic, const std::vector<Prisoner>& prisoners) {
  for (const Prisoner& p : prisoners) {
    if (Coverage(pic, p.at, p.colour) < 0.25f) return false;
  }
  return true;
}

TEST(WindowUnderXvfb, TwoClicksMoveThePrisonersOnScreen) {
  for (const char* tool : {"xvfb-run", "xdotool", "import", "timeout"}) {
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed; the window is not driven";
  }
  const Expected expected = PlayHeadless();
  ASSERT_EQ(expected.error, "");

  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-xvfb-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path script = dir / "drive.sh";
  std::filesystem::create_directories(dir / "data");
  engine::PreferencesStore::Open((dir / "data" / "prefs.sqlite").string())->SetString("login", "tester");
  {
    std::ofstream sh(script);
    // The driver and this test take turns through files: the driver keeps a fresh screenshot in wait.png
    // until the test has seen the board ("go"), clicks, then keeps one in after.png until "stop". Every
    // wait is bounded, and timeout bounds the whole run.
    sh << "#!/bin/sh\n"
          "shoot() { import -window root \"$DIR/shot.tmp.png\" && mv \"$DIR/shot.tmp.png\" \"$DIR/$1\"; }\n"
          "finish() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; echo $1 > \"$DIR/status\"; exit $1; }\n"
          "\"$APP\" --data \"$DIR/data\" >\"$DIR/app.log\" 2>&1 &\n"
          "pid=$!\n"
          "wid=''\n"
          "for i in $(seq 1 100); do\n"
          "  wid=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n 1)\n"
          "  [ -n \"$wid\" ] && break\n"
          "  sleep 0.1\n"
          "done\n"
          "[ -n \"$wid\" ] || { echo 'no window'; finish 3; }\n"
          "i=0\n"
          "while [ ! -e \"$DIR/go\" ] && [ $i -lt 80 ]; do shoot wait.png; sleep 0.2; i=$((i + 1)); done\n"
          "[ -e \"$DIR/go\" ] || { echo 'the board never showed'; finish 4; }\n"
          "xdotool mousemove --window \"$wid\" $FROM_X $FROM_Y click 1\n"
          "sleep 0.5\n"
          "xdotool mousemove --window \"$wid\" $TO_X $TO_Y click 1\n"
          "i=0\n"
          "while [ ! -e \"$DIR/stop\" ] && [ $i -lt 60 ]; do shoot after.png; sleep 0.2; i=$((i + 1)); done\n"
          "finish 0\n";
  }
  const std::string command =
      // Other tests of this process point SDL at its offscreen driver; the window needs the X server.
      "cd " + dir.string() + " && unset SDL_VIDEODRIVER && APP='" + std::string(VELMORA_APP_PATH) +
      "' DIR='" + dir.string() + "' FROM_X=" + std::to_string(expected.from.x) +
      " FROM_Y=" + std::to_string(expected.from.y) + " TO_X=" + std::to_string(expected.to.x) +
      " TO_Y=" + std::to_string(expected.to.y) +
      " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software timeout -k 2 28 xvfb-run -a -s '-screen 0 " +
      std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24' sh " + script.string() + " > " +
      (dir / "drive.log").string() + " 2>&1 &";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // The board is up once cell 0's prisoners show (the splash may still be fading over it) and cell 2 is
  // still empty.
  Picture before, after;
  const bool boardShown = WaitForPicture(
      dir / "wait.png", 20,
      [&](const Picture& pic) {
        if (!AllShown(pic, expected.initial)) return false;
        for (const Prisoner& p : expected.arrived) {
          if (Coverage(pic, p.at, p.colour) >= 0.1f) return false;
        }
        return true;
      },
      before);
  Touch(dir / (boardShown ? "go" : "stop"));
  bool moved = false;
  if (boardShown) {
    moved = WaitForPicture(
        dir / "after.png", 15, [&](const Picture& pic) { return AllShown(pic, expected.arrived); }, after);
    Touch(dir / "stop");
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Exists(dir / "status") && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(boardShown) << "level 1 never showed its prisoners; see " << dir;
  EXPECT_TRUE(moved) << "after the clicks at (" << expected.from.x << ", " << expected.from.y << ") and ("
                     << expected.to.x << ", " << expected.to.y
                     << ") cell 2 never showed the moved prisoners; see " << dir;
  if (moved) {
    EXPECT_GT(after.MeanDifference(before), 0.05) << "the screen did not change";
  }
  EXPECT_TRUE(Exists(dir / "status")) << "the driver did not finish; see " << dir / "drive.log";

  const char* keep = getenv("VELMORA_KEEP_SCREENSHOTS");  // for looking at the run afterwards
  if (keep && std::string(keep) == "1") {
    std::cout << "screenshots kept in " << dir << "\n";
  } else if (!HasFailure()) {
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace velmora::sdltest
