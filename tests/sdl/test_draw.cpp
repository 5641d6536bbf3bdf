// The drawer's geometry, read back from the software renderer: screen images with their fill methods, and
// world sprites with size, rotation, pivot and masks. Sprites come from a small sheet written for the test.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"
#include "tests/sdl/Picture.h"

namespace velmora::sdltest {
namespace {

// Camera: 5 units of half height over 960 pixels, so 96 pixels a unit, world (0, 0) at pixel (270, 480).
constexpr float kPixelsPerUnit = 96;

// 270 is half of the 540-pixel width. World x 0.9 gives 270 + 86.4, cut to pixel 356.
int PixelX(float worldX) {
  return static_cast<int>(270 + worldX * kPixelsPerUnit);
}
// World y points up and pixel rows count down, hence the minus: y = 3 gives 480 - 288 = 192.
int PixelY(float worldY) {
  return static_cast<int>(480 - worldY * kPixelsPerUnit);
}

// Both manifest entries share one white picture and differ only in pivot, so any difference in
// placement comes from the pivot. White lets a renderer's colour appear unchanged, which the
// probes rely on when they compare with pure red and green.
void WriteSheet(const std::filesystem::path& folder) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  IMG_SavePNG(s, (folder / "white.png").string().c_str());
  SDL_FreeSurface(s);
  std::ofstream(folder / "manifest.json") << R"({"pixelsPerUnit": 16, "sprites": {
            "white": {"file": "white.png", "width": 16, "height": 16, "pivot": [0.5, 0.5]},
            "hinge": {"file": "white.png", "width": 16, "height": 16, "pivot": [0, 0.5]}}})";
}

engine::SpriteRenderer* Sprite(engine::Scene& scene, const std::string& sprite, engine::Vector2 at,
                               engine::Vector2 size, engine::Color color, float angle = 0) {
  engine::GameObject* o = scene.CreateObject(sprite);
  o->transform().SetPosition({at.x, at.y, 0});
  // The angle is in degrees; the scene below passes 90 for a quarter turn.
  o->transform().SetLocalRotation(engine::Quaternion::AngleZ(angle));
  auto* r = o->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->size = size;
  r->color = color;
  return r;
}

// A 200 x 200 canvas-unit image centred at an anchor: 100 x 100 pixels on screen.
void Filled(engine::Scene& scene, engine::GameObject* canvas, engine::Vector2 anchor,
            engine::ImageFillMethod method, float amount) {
  engine::GameObject* o = scene.CreateObject("Fill", canvas);
  auto* rt = o->AddComponent<engine::RectTransform>();
  // With both anchors at one point the parent's size adds nothing, so sizeDelta alone is the
  // image's size and the anchor fixes its centre.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->sizeDelta = {200, 200};
  auto* image = o->AddComponent<engine::Image>();
  image->color = {1, 0, 0, 1};
  image->fillMethod = method;
  image->fillAmount = amount;
}

// Places each shape where no other one touches its probes. The positions and sizes here are
// repeated as numbers in the tests, so a change to either has to be made in both.
void Build(engine::Scene& scene) {
  engine::GameObject* cam = scene.CreateObject("Main Camera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<engine::Camera>()->orthographicSize = 5;

  // Covers x from -1 to 1 and y from 2.5 to 3.5.
  Sprite(scene, "white", {0, 3}, {2, 1}, {0, 1, 0, 1});
  // The same size turned a quarter covers x from -0.5 to 0.5 and y from -1 to 1.
  Sprite(scene, "white", {0, 0}, {2, 1}, {0, 1, 0, 1}, 90);
  // The pivot is on the left edge, so the sprite runs from x = -1 to 0.5 instead of being centred
  // on -1.
  Sprite(scene, "hinge", {-1, -2}, {1.5f, 0.5f}, {0, 1, 0, 1});
  // Two renderers ask for the same absent sprite, so the log check covers repeats between objects
  // as well as between frames.
  Sprite(scene, "missing", {0, -4.4f}, {1, 0.5f}, {0, 0, 1, 1});
  Sprite(scene, "missing", {-2, -4.4f}, {0.5f, 0.5f}, {0, 0, 1, 1});
  engine::GameObject* masked = scene.CreateObject("Masked");
  masked->transform().SetPosition({1.5f, -3.5f, 0});
  auto* mask = masked->AddComponent<engine::SpriteMask>();
  mask->sprite = "white";
  mask->size = {1, 1};
  // The child sits on the mask's centre and is wider than the mask: it would span x from 0.25 to
  // 2.75, but the mask leaves only 1 to 2.
  engine::GameObject* inside = masked->CreateChild("Inside");
  auto* r = inside->AddComponent<engine::SpriteRenderer>();
  r->sprite = "white";
  r->size = {2.5f, 0.5f};
  r->color = {0, 1, 0, 1};
  r->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;

  engine::GameObject* canvas = scene.CreateObject("HUD");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  // In the corners, clear of the world sprites: pixel centres (81, 77), (459, 77), (81, 883), (459, 883).
  Filled(scene, canvas, {0.15f, 0.92f}, engine::ImageFillMethod::Horizontal, 0.5f);
  Filled(scene, canvas, {0.85f, 0.92f}, engine::ImageFillMethod::Vertical, 0.5f);
  // The radial fill starts at the bottom and runs clockwise: a quarter covers the bottom left, and
  // three quarters leave just the bottom right empty.
  Filled(scene, canvas, {0.15f, 0.08f}, engine::ImageFillMethod::Radial360, 0.25f);
  Filled(scene, canvas, {0.85f, 0.08f}, engine::ImageFillMethod::Radial360, 0.75f);
}

// The scene is drawn once for the whole suite, and the tests then read the saved picture and the
// captured log. They must not change either, since both are shared.
class SdlDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL picks its drivers when it is initialised, so the variables must be set before the
    // backend is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-draw-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    engine::SdlOptions options;
    options.width = 540;
    options.height = 960;
    options.spritesFolder = folder_.string();
    options.fontFile = std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf";
    options.vsync = false;
    options.audio = false;
    {
      WriteSheet(folder_);  // needs SDL up for IMG_SavePNG: the backend below starts it again
      engine::SdlBackend backend(options);
      ASSERT_TRUE(backend.ok());
      engine::SceneManager::Register(0, "Draw", [](engine::Scene& scene) { Build(scene); });
      engine::SceneManager::LoadNow(0);
      // The sink is attached before the first frame so that the reports made while drawing are
      // caught. The log is static and can still be read after the sink is removed.
      engine::Debug::AddSink(&log_);
      // Two frames are drawn so that a report repeated on every draw would show up as a count
      // above one.
      backend.StepFrame();
      backend.StepFrame();
      // The picture has to be saved while the backend still exists; it is destroyed at the end of
      // this block.
      ASSERT_TRUE(backend.SaveScreenshot((folder_ / "frame.png").string()));
      engine::Debug::RemoveSink(&log_);
    }
    picture_ = new Picture();
    ASSERT_TRUE(picture_->Load((folder_ / "frame.png").string()));
  }
  static void TearDownTestSuite() {
    delete picture_;
    picture_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // A failed assertion in the suite's set-up returns early and can leave picture_ null. Checking
  // here fails the test before it dereferences the pointer.
  void SetUp() override { ASSERT_NE(picture_, nullptr); }

  // Adds up the differences of the three channels and allows less than 0.1 in total, for rounding:
  // one channel off by 25 of 255 (0.098) still matches, off by 26 (0.102) does not. A point
  // outside the picture counts as not painted.
  static bool Painted(int x, int y, Rgb colour) {
    if (!picture_->Contains(x, y)) return false;
    const Rgb p = picture_->At(x, y);
    return std::fabs(p.r - colour.r) + std::fabs(p.g - colour.g) + std::fabs(p.b - colour.b) < 0.1f;
  }

  static inline std::filesystem::path folder_;
  static inline engine::MemoryLogSink log_;
  static inline Picture* picture_ = nullptr;
};

struct Probe {
  const char* what;
  int x, y;
  bool painted;
};

TEST_F(SdlDraw, ImagesFillFromTheirOrigin) {
  const Rgb red{1, 0, 0};
  // Each image reaches 50 pixels from its centre, so an offset of 25 lands in the middle of a
  // quarter, well away from the fill's edges. The horizontal half covers x from 31 to 81: 56 is
  // painted and 106 is not.
  const Probe probes[] = {
      {"horizontal half: left", 81 - 25, 77, true},
      {"horizontal half: right", 81 + 25, 77, false},
      {"vertical half: bottom", 459, 77 + 25, true},
      {"vertical half: top", 459, 77 - 25, false},
      {"radial quarter: bottom left", 81 - 25, 883 + 25, true},
      {"radial quarter: bottom right", 81 + 25, 883 + 25, false},
      {"radial quarter: top left", 81 - 25, 883 - 25, false},
      {"radial three quarters: top left", 459 - 25, 883 - 25, true},
      {"radial three quarters: top right", 459 + 25, 883 - 25, true},
      {"radial three quarters: bottom right", 459 + 25, 883 + 25, false},
  };
  for (const Probe& p : probes) EXPECT_EQ(Painted(p.x, p.y, red), p.painted) << p.what;
}

TEST_F(SdlDraw, SpritesTakeTheirWorldSizeRotationPivotAndMask) {
  const Rgb green{0, 1, 0};
  // Each pair has a point just inside and one just outside an edge. For the mask, x = 1.9 is
  // within its right edge at 2, while 2.2 is beyond it but still within the unmasked sprite's
  // reach of 2.75.
  const Probe probes[] = {
      {"2 x 1 sprite: inside its width", PixelX(0.9f), PixelY(3), true},
      {"2 x 1 sprite: beyond its height", PixelX(0), PixelY(3.6f), false},
      {"turned a quarter: now tall", PixelX(0), PixelY(-0.9f), true},
      {"turned a quarter: no longer wide", PixelX(0.9f), PixelY(0), false},
      {"left pivot: extends right of its position", PixelX(-1 + 1.4f), PixelY(-2), true},
      {"left pivot: nothing left of its position", PixelX(-1 - 0.1f), PixelY(-2), false},
      {"masked: inside the mask", PixelX(1.5f + 0.4f), PixelY(-3.5f), true},
      {"masked: outside the mask", PixelX(1.5f + 0.7f), PixelY(-3.5f), false},
  };
  for (const Probe& p : probes) EXPECT_EQ(Painted(p.x, p.y, green), p.painted) << p.what;
}

// A sprite the sheet lacks is still visible where it should be, and reported once however often it is drawn.
TEST_F(SdlDraw, MissingSpritesAreOutlinedAndReportedOnce) {
  // Blue alone is enough to tell the outline's strength, since nothing else in the scene is blue.
  auto blue = [](float x, float y) { return picture_->At(PixelX(x), PixelY(y)).b; };
  // The rect's left edge is at x = -0.5, pixel 222, and -0.49 falls in that same first column, so
  // this reads the border itself.
  EXPECT_GT(blue(-0.49f, -4.4f), 0.7f) << "a solid border";
  EXPECT_GT(blue(0, -4.4f), 0.15f) << "a see-through middle";
  EXPECT_LT(blue(0, -4.4f), 0.5f) << "a see-through middle";
  // The rect is 0.5 high, so it ends 0.25 above its centre and 0.35 is clear of it.
  EXPECT_LT(blue(0, -4.4f + 0.35f), 0.05f) << "nothing beyond its rect";
  // Two objects over two frames ask for the sprite four times, yet one message is expected.
  EXPECT_EQ(log_.Count("'missing'"), 1);
  EXPECT_EQ(log_.Count("'white'"), 0);
}

}  // namespace
}  // namespace velmora::sdltest
