// Level 1 drawn by the window backend into a PNG (offscreen video, software renderer), checked as a player
// would look at it: the prisoners' colours in their cells, the heads-up labels, and the whole picture
// against a committed reference. VELMORA_UPDATE_REFERENCE=1 rewrites the reference instead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/Element.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"
#include "presentation/ElementDraw.h"
#include "scene/Scenes.h"
#include "tests/sdl/Picture.h"
#include "tests/support/TestRuntime.h"

namespace velmora::sdltest {
namespace {

// The suite draws level 1 once and lets its tests study the result. RenderLevel1 steps the game in
// an offscreen window until the board is laid out and at rest, saves a PNG, and has Collect note
// from the still-live scene where each colour and label should be. Scene and backend are then torn
// down, so the tests work only on copied coordinates, colours, texts and the decoded picture. A
// failure on the way travels as text in the error field, and the fixture's SetUp stops each test
// on it.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Bounds the wait for a factory that has bottles; running out becomes an error text instead of an
// endless loop.
constexpr int kLayoutFrameLimit = 600;
constexpr int kSettleFrames = 300;           // the splash holds and fades, doors and prisoners come to rest
constexpr double kReferenceTolerance = 3.0;  // mean per-channel difference, 0..255

struct Sample {
  int bottle = 0;
  int slot = 0;
  int x = 0, y = 0;  // pixels, y down
  Rgb colour;
};

// The rectangle is in picture pixels with y down; x0 and y0 are inside it, x1 and y1 are just past
// its end, as the loops over it assume.
struct LabelBox {
  std::string name;
  std::string text;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Rgb colour;
};

struct Level1 {
  std::string error;
  std::string folder;
  std::string png;
  Picture picture;
  std::vector<Sample> samples;
  std::vector<LabelBox> labels;
};

// mkdtemp overwrites the X characters in place, so on success the pattern itself holds the new
// folder's name.
std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-sdl-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
}

Rgb ToRgb(engine::Color c) {
  return {c.r, c.g, c.b};
}

void Collect(Level1& out, BottleFactory& factory, const engine::SdlBackend& backend) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    out.error = "the game scene has no camera";
    return;
  }
  const std::vector<Bottle*> bottles = factory.Bottles();
  for (size_t b = 0; b < bottles.size(); ++b) {
    const engine::List<Element*>& slots = bottles[b]->Elements();
    for (size_t s = 0; s < slots.size(); ++s) {
      ElementDraw* draw = slots[s]->DrawElement();
      // Skipped slots leave no sample, but s still counts them, so a failure message names the
      // real slot.
      if (!draw || !draw->_ColorSprite || slots[s]->IsHide()) continue;
      // The uniform fills the lower half of the figure; the head covers its middle.
      const engine::Vector3 middle = draw->_ColorSprite->transform().position();
      // World y points up, so the sample point is found by subtracting: a sprite 2 units high is
      // sampled 0.44 below its centre.
      const float below = draw->_ColorSprite->WorldSize().y * 0.22f;
      const engine::Vector3 at = camera->WorldToScreenPoint({middle.x, middle.y - below, middle.z});
      // Screen y counts from the bottom and picture rows from the top: with a height of 960, y 0
      // becomes row 959.
      out.samples.push_back({static_cast<int>(b), static_cast<int>(s), static_cast<int>(at.x),
                             engine::Screen::height() - 1 - static_cast<int>(at.y),
                             ToRgb(slots[s]->ElementColor())});
    }
  }
  for (const engine::DrawItem& item : backend.drawList()) {
    if (item.kind != engine::DrawKind::Text) continue;
    const std::string name = item.object ? item.object->name() : std::string();
    if (name != "LevelLabel" && name != "StepLabel" && name != "CoinsLabel") continue;
    // The item's position is taken as the centre of its rect, so a is the lower left corner and b
    // the upper right. Flipping y swaps their roles: at height 960, a.y 900 and b.y 940 give y0 =
    // 20 and y1 = 60.
    const engine::Vector2 a = engine::EventSystem::CanvasToScreen(item.position.XY() - item.size * 0.5f);
    const engine::Vector2 b = engine::EventSystem::CanvasToScreen(item.position.XY() + item.size * 0.5f);
    const int h = engine::Screen::height();
    out.labels.push_back({name, item.text, static_cast<int>(a.x), h - static_cast<int>(b.y),
                          static_cast<int>(b.x), h - static_cast<int>(a.y), ToRgb(item.color)});
  }
}

Level1 RenderLevel1() {
  Level1 out;
  // SDL picks its drivers when it initialises, so these must be set before the backend is built.
  // The last argument 0 lets an audio driver already set in the environment stand.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::RuntimeScope launch(velmora::test::Options());
  // The player's build: no developer console over the board, no start-up coins.
  engine::Application::SetDevelopmentBuild(false);
  engine::PlayerPrefs::SetString("login", "tester");  // a returning player: no login form over the board
  out.folder = TempFolder();
  engine::Application::SetDataPath(out.folder);
  out.png = out.folder + "/level1.png";

  engine::SdlOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.spritesFolder = std::string(VELMORA_GENERATED_DIR) + "/sprites";
  options.soundsFolder = std::string(VELMORA_GENERATED_DIR) + "/sounds";
  options.fontFile = std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf";
  options.vsync = false;
  options.audio = false;
  {
    // The inner block makes the backend go before the launch scope declared above it.
    engine::SdlBackend backend(options);
    if (!backend.ok()) {
      out.error = "no offscreen window";
      return out;
    }
    RegisterScenes();
    engine::SceneManager::LoadNow(0);
    BottleFactory* factory = nullptr;
    for (int i = 0; i < kLayoutFrameLimit && !factory; ++i) {
      backend.StepFrame();
      engine::Scene* scene = engine::SceneManager::Current();
      factory = scene ? scene->FindObjectOfType<BottleFactory>() : nullptr;
      // A factory can be found before it has bottles; dropping it again keeps the loop stepping.
      if (factory && factory->Bottles().empty()) factory = nullptr;
    }
    if (!factory) {
      out.error = "level 1 was not laid out";
    } else {
      for (int i = 0; i < kSettleFrames; ++i) backend.StepFrame();
      if (!backend.SaveScreenshot(out.png)) out.error = "no screenshot";
      // No frame may be stepped between the screenshot and this call, or the collected points
      // would describe a later frame than the saved pixels.
      Collect(out, *factory, backend);
    }
    engine::SceneManager::Clear();  // while the window is still there
  }
  // Loading is tried only when nothing failed earlier, so the first cause is not replaced by a
  // complaint about the file.
  if (out.error.empty() && !out.picture.Load(out.png)) out.error = "cannot read " + out.png;
  return out;
}

class Level1Render : public ::testing::Test {
 protected:
  // Rendering takes hundreds of frames, so it runs once per suite; the tests share this object and
  // must not change it.
  static void SetUpTestSuite() { level_ = new Level1(RenderLevel1()); }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The length check spares the shared fallback folder: "/tmp" has 4 characters and is left
    // alone, while a folder made by mkdtemp is longer and is removed.
    if (level_->folder.size() > 5) std::filesystem::remove_all(level_->folder, ec);
    delete level_;
    level_ = nullptr;
  }
  // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
  // picture.
  void SetUp() override { ASSERT_EQ(level_->error, "") << "rendering level 1 failed"; }

  static Level1* level_;
};

Level1* Level1Render::level_ = nullptr;

TEST_F(Level1Render, PictureHasThePortraitSize) {
  EXPECT_EQ(level_->picture.width, kWidth);
  EXPECT_EQ(level_->picture.height, kHeight);
}

// Each prisoner's clothes, at the screen point the camera puts them, show the prisoner's colour.
TEST_F(Level1Render, EveryCellShowsItsPrisonersColours) {
  // Without this an empty list would pass, since the loop would check nothing.
  ASSERT_FALSE(level_->samples.empty()) << "level 1 has no prisoners";
  const Picture& pic = level_->picture;
  for (const Sample& s : level_->samples) {
    int matching = 0, total = 0;
    for (int dy = -5; dy <= 5; ++dy) {
      for (int dx = -5; dx <= 5; ++dx) {
        if (!pic.Contains(s.x + dx, s.y + dy)) continue;
        ++total;
        if (LooksLike(pic.At(s.x + dx, s.y + dy), s.colour)) ++matching;
      }
    }
    // A quarter of the 11 x 11 square is enough, as other parts of the figure may cover some of
    // it: of 121 pixels, 31 pass (124 >= 121) and 30 fail (120).
    EXPECT_GE(matching * 4, total) << "bottle " << s.bottle << " slot " << s.slot << " at (" << s.x << ", "
                                   << s.y << "): too few pixels of the prisoner's colour (" << matching
                                   << " of " << total << ")";
  }
}

// The level, step and coin labels are drawn: pixels of their text colour inside their rects, and not a
// filled box of it either.
TEST_F(Level1Render, HeadsUpLabelsAreDrawn) {
  if (level_->labels.empty()) GTEST_SKIP() << "the scene has no heads-up labels yet";
  const Picture& pic = level_->picture;
  for (const LabelBox& label : level_->labels) {
    int inked = 0, total = 0;
    for (int y = label.y0; y < label.y1; ++y) {
      for (int x = label.x0; x < label.x1; ++x) {
        if (!pic.Contains(x, y)) continue;
        ++total;
        const Rgb p = pic.At(x, y);
        const float d = std::fabs(p.r - label.colour.r) + std::fabs(p.g - label.colour.g) +
                        std::fabs(p.b - label.colour.b);
        // The limit is on the sum over the three channels: 0.08 off in each gives 0.24 and counts
        // as ink, 0.09 gives 0.27 and does not.
        if (d < 0.25f) ++inked;
      }
    }
    // This comes before the empty-text check, so a label without text must still overlap the
    // picture.
    ASSERT_GT(total, 0) << label.name << " lies outside the picture";
    if (label.text.empty()) continue;
    EXPECT_GE(inked, 12) << label.name << " ('" << label.text << "') shows no text";
    // In a box of 1000 pixels, 899 inked ones pass and 900 fail.
    EXPECT_LT(inked * 10, total * 9) << label.name << " is a filled box, not text";
  }
}

TEST_F(Level1Render, MatchesTheReferencePicture) {
  const std::string reference = std::string(VELMORA_SDL_REFERENCE_DIR) + "/level1.png";
  const char* update = getenv("VELMORA_UPDATE_REFERENCE");
  if (update && std::string(update) == "1") {
    // This overload throws when the copy fails, so an update that wrote nothing cannot end as a
    // skip.
    std::filesystem::copy_file(level_->png, reference, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "reference rewritten: " << reference;
  }
  Picture expected;
  ASSERT_TRUE(expected.Load(reference))
      << "no reference picture " << reference << " (make one with VELMORA_UPDATE_REFERENCE=1)";
  const double difference = level_->picture.MeanDifference(expected);
  // A negative difference counts as a mismatch, and so does one of exactly 3.0.
  if (difference >= 0 && difference < kReferenceTolerance) return;
  // Keep this run's picture where it can be looked at.
  const std::filesystem::path kept = std::filesystem::current_path() / "level1-actual.png";
  // With an error code a failed copy does not throw, so the mismatch below is still reported.
  std::error_code ec;
  std::filesystem::copy_file(level_->png, kept, std::filesystem::copy_options::overwrite_existing, ec);
  ADD_FAILURE() << "level 1 looks different from " << reference << " (mean difference " << difference
                << ", reference " << expected.width << " x " << expected.height << "); this run's picture is "
                << kept << ". If the change is meant, rerun with VELMORA_UPDATE_REFERENCE=1.";
}

}  // namespace
}  // namespace velmora::sdltest
