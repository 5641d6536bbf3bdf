// The real window under a virtual X server: two clicks make the first move of level 1 and the screen shows
// the prisoners in their new cell. Needs xvfb-run, xdotool and ImageMagick's import; skipped without them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/Element.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "presentation/ElementDraw.h"
#include "scene/SimGame.h"
#include "tests/sdl/Picture.h"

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
  Point from, to;                  // click points: the centres of cells 0 and 2
  std::vector<Prisoner> arrived;   // what cell 2 holds after the move
};

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

Point ToWindow(engine::Vector3 world) {
  const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
  return {static_cast<int>(s.x), engine::Screen::height() - 1 - static_cast<int>(s.y)};
}

// The same move played on the headless backend, to know where to click and what must appear.
Expected PlayHeadless() {
  Expected out;
  engine::SceneManager::Clear();
  engine::Time::Reset();
  engine::Input::Reset();
  engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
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
    backend.TapWorld(from.XY());
    backend.Step(1);
    backend.TapWorld(to.XY());
    backend.Step(150);
    for (Element* e : bottles[2]->Elements()) {
      ElementDraw* draw = e->DrawElement();
      if (!draw || !draw->_ColorSprite || e->IsHide()) continue;
      const engine::Color c = e->ElementColor();
      out.arrived.push_back({ToWindow(draw->_ColorSprite->transform().position()), {c.r, c.g, c.b}});
    }
    if (out.arrived.empty()) out.error = "the move from cell 0 to cell 2 was refused";
    engine::SceneManager::Clear();
  }
  engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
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
  {
    std::ofstream sh(script);
    // Everything is bounded: the wait for the window, the splash, the flight, and timeout around it all.
    sh << "#!/bin/sh\n"
          "\"$APP\" --data \"$DIR/data\" >\"$DIR/app.log\" 2>&1 &\n"
          "pid=$!\n"
          "wid=''\n"
          "for i in $(seq 1 100); do\n"
          "  wid=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n 1)\n"
          "  [ -n \"$wid\" ] && break\n"
          "  sleep 0.1\n"
          "done\n"
          "if [ -z \"$wid\" ]; then kill $pid; echo 'no window'; exit 3; fi\n"
          "sleep 5\n"  // the splash holds two seconds and fades for two
          "import -window root \"$DIR/before.png\"\n"
          "xdotool mousemove --window \"$wid\" $FROM_X $FROM_Y click 1\n"
          "sleep 0.5\n"
          "xdotool mousemove --window \"$wid\" $TO_X $TO_Y click 1\n"
          "sleep 2.5\n"
          "import -window root \"$DIR/after.png\"\n"
          "kill $pid 2>/dev/null\n"
          "wait $pid 2>/dev/null\n"
          "exit 0\n";
  }
  const std::string command =
      "cd " + dir.string() + " && APP='" + std::string(VELMORA_APP_PATH) + "' DIR='" + dir.string() +
      "' FROM_X=" + std::to_string(expected.from.x) + " FROM_Y=" + std::to_string(expected.from.y) +
      " TO_X=" + std::to_string(expected.to.x) + " TO_Y=" + std::to_string(expected.to.y) +
      " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software timeout -k 2 28 xvfb-run -a -s '-screen 0 " +
      std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24' sh " + script.string() + " > " +
      (dir / "drive.log").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << "driving the window failed; see " << dir / "drive.log" << " and " << dir / "app.log";

  Picture before, after;
  ASSERT_TRUE(before.Load((dir / "before.png").string())) << "no screenshot before the clicks in " << dir;
  ASSERT_TRUE(after.Load((dir / "after.png").string())) << "no screenshot after the clicks in " << dir;
  for (const Prisoner& p : expected.arrived) {
    EXPECT_LT(Coverage(before, p.at, p.colour), 0.1f) << "cell 2 already shows a prisoner at (" << p.at.x << ", "
                                                      << p.at.y << ") before the move";
    EXPECT_GE(Coverage(after, p.at, p.colour), 0.25f) << "no prisoner of the moved colour at (" << p.at.x << ", "
                                                      << p.at.y << ") after the move; screenshots in " << dir;
  }
  EXPECT_GT(after.MeanDifference(before), 0.05) << "the screen did not change";
  const char* keep = getenv("VELMORA_KEEP_SCREENSHOTS");  // for looking at the run afterwards
  if (keep && std::string(keep) == "1") {
    std::cout << "screenshots kept in " << dir << "\n";
  } else if (!HasFailure()) {
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace velmora::sdltest
