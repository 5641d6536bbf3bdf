// What the window backend makes of SDL's mouse, touch, wheel, keyboard and quit events, on a small scene in
// a window wider than 9:16 (so the game sits in a letterboxed viewport).
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"

namespace velmora::sdltest {
namespace {

constexpr int kWindowWidth = 1000;  // wider than 9:16: the canvas widens to 2000 x 1920 units
constexpr int kWindowHeight = 960;
constexpr int kLeftX = 250;   // a quarter of the way across
constexpr int kRightX = 750;  // three quarters

// Canvas rects (2000 x 1920 units, y up) map to window pixels at half scale, y down.
struct Scene {
  // What the tests observe: the listeners fill presses and edits, while field and scroll point at
  // components of the loaded engine scene and are not owned here. Inside this namespace plain
  // Scene means this struct, and the engine's type needs its prefix.
  int presses = 0;
  std::vector<std::string> edits;
  engine::InputField* field = nullptr;
  engine::ScrollRect* scroll = nullptr;
};

engine::GameObject* Widget(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                           engine::Vector2 anchor, engine::Vector2 size) {
  engine::GameObject* o = scene.CreateObject(name, parent);
  auto* rt = o->AddComponent<engine::RectTransform>();
  // A single anchor point makes sizeDelta the whole size and puts the centre at that fraction of
  // the canvas: {0.25, 0.75} of 2000 x 1920 is (500, 1440).
  rt->anchorMin = rt->anchorMax = anchor;
  rt->sizeDelta = size;
  o->AddComponent<engine::Image>();
  return o;
}

// Button centred at canvas (500, 1440): window (250, 240). Field at canvas (1500, 480): window (750, 720).
// Scroll view at canvas (1500, 1440): window (750, 240).
void Build(engine::Scene& scene, Scene& out) {
  scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
  engine::GameObject* canvas = scene.CreateObject("HUD");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* button = Widget(scene, canvas, "Button", {0.25f, 0.75f}, {200, 200});
  // The listeners hold out by reference, so the struct passed in must outlive the widgets.
  button->AddComponent<engine::Button>()->onClick.AddListener([&out] { ++out.presses; });
  out.field = Widget(scene, canvas, "Field", {0.75f, 0.25f}, {300, 100})->AddComponent<engine::InputField>();
  out.field->onEndEdit.AddListener([&out](std::string text) { out.edits.push_back(text); });
  engine::GameObject* view = Widget(scene, canvas, "Scroll", {0.75f, 0.75f}, {300, 300});
  engine::GameObject* content = scene.CreateObject("Content", view);
  auto* rt = content->AddComponent<engine::RectTransform>();
  // Content 3000 units high in a view of 300 leaves 2700 units of travel, the divisor in the wheel
  // test.
  rt->sizeDelta = {300, 3000};
  out.scroll = view->AddComponent<engine::ScrollRect>();
  out.scroll->content = content;
}

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  // SDL copies the event into its queue, so a local variable is enough.
  SDL_PushEvent(&e);
}

// Both halves are queued before a frame runs, so the backend meets the press and the release in
// the same frame and must still count a tap.
void PushClick(int x, int y) {
  PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
  PushMouse(SDL_MOUSEBUTTONUP, x, y);
}

void PushFinger(Uint32 type, SDL_FingerID finger, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  // SDL gives touch positions as fractions of the window, not pixels: (250, 240) becomes (0.25,
  // 0.25).
  e.tfinger.x = static_cast<float>(x) / kWindowWidth;
  e.tfinger.y = static_cast<float>(y) / kWindowHeight;
  SDL_PushEvent(&e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array; the bounded copy cuts longer text and still ends it
  // with a zero byte.
  SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
  SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// Each test gets its own backend and scene, because the tests change focus, scroll position and
// counts that would otherwise carry over.
class SdlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    engine::SdlOptions options;
    options.width = kWindowWidth;
    options.height = kWindowHeight;
    options.fontFile = std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf";
    options.vsync = false;
    options.audio = false;
    backend_ = std::make_unique<engine::SdlBackend>(options);
    ASSERT_TRUE(backend_->ok());
    // The builder captures this fixture, so it must not run once the fixture is gone.
    engine::SceneManager::Register(0, "Input", [this](engine::Scene& scene) { Build(scene, scene_); });
    engine::SceneManager::LoadNow(0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    ASSERT_TRUE(backend_->StepFrame());
  }
  // Members are destroyed in reverse order, so scene_ would go before backend_. Resetting here
  // ends the backend while the struct its listeners write to is still alive.
  void TearDown() override { backend_.reset(); }

  std::unique_ptr<engine::SdlBackend> backend_;
  Scene scene_;
};

TEST_F(SdlInput, TheGameGetsTheWholeWindowAndTheCanvasTakesItsShape) {
  EXPECT_EQ(engine::Screen::width(), kWindowWidth);
  EXPECT_EQ(engine::Screen::height(), kWindowHeight);
  EXPECT_EQ(backend_->viewportWidth(), kWindowWidth);
  EXPECT_EQ(backend_->viewportHeight(), kWindowHeight);
  // The canvas keeps 1920 units of height for 960 pixels, two units a pixel, so 1000 pixels of
  // width become 2000 units.
  EXPECT_EQ(engine::Canvas::Size(), (engine::Vector2{2000, 1920}));
}

// Window pixels go through the flipped y axis to the canvas.
TEST_F(SdlInput, AClickPressesTheButtonUnderItOnce) {
  struct Case {
    const char* what;
    int x, y;
    int presses;
  } cases[] = {
      {"the button's centre", kLeftX, 240, 1},
      {"a point left of it", 135, 240, 0},
      {"the mirrored height", kLeftX, 960 - 240, 0},
      {"just inside its right edge", kLeftX + 48, 240, 1},
      {"just outside its right edge", kLeftX + 53, 240, 0},
  };
  // The button is 100 pixels square on screen, x from 200 to 300 and y from 190 to 290: x = 298
  // hits and 303 misses. The mirrored height, 720, would hit if the y axis were not flipped.
  for (const Case& c : cases) {
    // The count is cleared so that each case is judged alone.
    scene_.presses = 0;
    PushClick(c.x, c.y);
    ASSERT_TRUE(backend_->StepFrame());
    ASSERT_TRUE(backend_->StepFrame());  // a tap is only counted in the frame it came in
    EXPECT_EQ(scene_.presses, c.presses) << c.what;
  }
}

TEST_F(SdlInput, TheFirstFingerIsThePointerAndOthersAreIgnored) {
  // The id 7 shows that the pointer follows whichever finger comes down first, not a particular
  // number.
  PushFinger(SDL_FINGERDOWN, 7, kLeftX, 240);
  PushFinger(SDL_FINGERUP, 7, kLeftX, 240);
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.presses, 1);

  // A second finger tapping the button while the first one rests elsewhere does nothing.
  PushFinger(SDL_FINGERDOWN, 1, kRightX, 720);
  PushFinger(SDL_FINGERDOWN, 2, kLeftX, 240);
  PushFinger(SDL_FINGERUP, 2, kLeftX, 240);
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.presses, 1);
  // Lifting the first finger over the field must not count as a press of the button either, so the
  // total stays at 1.
  PushFinger(SDL_FINGERUP, 1, kRightX, 720);
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.presses, 1);
}

TEST_F(SdlInput, TheWheelScrollsTheViewUnderThePointer) {
  // The event carries its own pointer position, so no mouse movement has to be sent first. Both
  // the whole and the precise amount are filled in, and negative y turns the view down.
  auto turnDownAt = [](int x, int y) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    wheel.wheel.mouseX = x;
    wheel.wheel.mouseY = y;
    SDL_PushEvent(&wheel);
  };
  turnDownAt(kLeftX, 240);  // over the button
  ASSERT_TRUE(backend_->StepFrame());
  // 1 is the top of the content; a turn over the button leaves the view there.
  EXPECT_FLOAT_EQ(scene_.scroll->verticalNormalizedPosition, 1);
  turnDownAt(kRightX, 240);
  ASSERT_TRUE(backend_->StepFrame());
  // One step moves 120 of the 2700 units, so the position falls by about 0.044 to 0.956.
  EXPECT_NEAR(scene_.scroll->verticalNormalizedPosition, 1 - 120.0f / 2700, 1e-4)
      << "one step down of 120 units";
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_NEAR(scene_.scroll->verticalNormalizedPosition, 1 - 120.0f / 2700, 1e-4) << "a turn scrolls once";
}

TEST_F(SdlInput, TypingGoesToTheTappedFieldUntilReturn) {
  PushText("x");  // no field has the focus yet
  // The text is queued ahead of the click that gives the focus, so it must be dropped although
  // both are handled in the same frame.
  PushClick(kRightX, 720);
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.field->text, "");
  PushText("ab");
  PushText("\xC3\xA7");  // one two-byte code point
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.field->text, "ab\xC3\xA7");
  PushKey(SDLK_BACKSPACE);
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.field->text, "ab") << "backspace takes the whole code point";
  PushKey(SDLK_RETURN);
  // Queued behind the return key in the same frame, this letter arrives after the edit has ended,
  // so the field must not take it.
  PushText("c");
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.field->text, "ab");
  EXPECT_EQ(scene_.edits, std::vector<std::string>{"ab"});

  // Tapping elsewhere also ends the edit.
  PushClick(kRightX, 720);
  ASSERT_TRUE(backend_->StepFrame());
  // The point (250, 900) lies below the button and left of the field, on no widget. The field
  // still held "ab" from the first edit, so the same text is reported a second time.
  PushClick(kLeftX, 900);
  ASSERT_TRUE(backend_->StepFrame());
  EXPECT_EQ(scene_.edits, (std::vector<std::string>{"ab", "ab"}));
}

// Four steps in one presented frame: the tap fed before them is the first step's only.
TEST_F(SdlInput, ABatchOfStepsTakesATapOnce) {
  // The set-up has already run a step, so the test compares the difference and not the total.
  const int before = backend_->stepsRun();
  PushClick(kLeftX, 240);
  ASSERT_TRUE(backend_->Frame(4 * engine::Time::kFixedStep));
  EXPECT_EQ(backend_->stepsRun() - before, 4);
  EXPECT_EQ(scene_.presses, 1);
}

// Checks the conversion alone, without a window: StepsFor takes the accumulator and the elapsed
// seconds and returns the number of steps to run.
TEST(SdlClock, RealTimeBecomesWholeFixedStepsAtMostFourAFrame) {
  const double step = engine::Time::kFixedStep;
  struct Case {
    const char* what;
    std::vector<double> frames;  // real seconds between presented frames
    std::vector<int> steps;
  } cases[] = {
      {"a 60 Hz display", {step, step, step}, {1, 1, 1}},
      {"a 120 Hz display", {step / 2, step / 2, step / 2, step / 2}, {0, 1, 0, 1}},
      {"a 40 Hz display carries the remainder", {step * 1.5, step * 1.5}, {1, 2}},
      {"a slow frame is capped and not caught up", {step * 7, step}, {4, 1}},
      {"a long stall", {30.0, step}, {4, 1}},
      {"a clock that went back", {-1.0, step}, {0, 1}},
  };
  for (const Case& c : cases) {
    // The accumulator starts at zero for each case and carries the unused time between its frames.
    // At 40 Hz, 1.5 steps give 1 and leave 0.5, and the next 1.5 make 2. After a frame of 7 steps,
    // 4 run and the other 3 are dropped, so the next frame gives 1.
    double accumulator = 0;
    std::vector<int> got;
    for (double t : c.frames) got.push_back(engine::SdlBackend::StepsFor(accumulator, t));
    EXPECT_EQ(got, c.steps) << c.what;
  }
}

TEST_F(SdlInput, ClosingTheWindowStopsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The frame that meets the quit event already returns false, which is how a loop around it
  // learns to stop.
  EXPECT_FALSE(backend_->StepFrame());
  EXPECT_TRUE(backend_->quitRequested());
}

}  // namespace
}  // namespace velmora::sdltest
