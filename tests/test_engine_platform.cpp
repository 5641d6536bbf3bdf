// Platform layer: camera, picking, pointer routing, controls, draw list, scene loading, audio and the
// headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ClipAnimation.h"
#include "engine/DrawList.h"
#include "engine/EventSystem.h"
#include "engine/Handheld.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Physics2D.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TextMesh.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/headless/HeadlessBackend.h"

using namespace engine;

namespace {

// Drives the engine's platform-facing parts without a window and checks what they report. Tests
// either build a Scene of their own or go through Load(), which makes a registered scene the
// current one, as code that looks up the current scene needs. TapTest adds a HeadlessBackend: a
// tap is given in canvas units, turned into screen pixels, handed to the backend and carried
// through by a stepped frame to listeners that count it. Screen size, mixer, log sinks and time
// scale are shared by the whole process, so tests set them up and put them back.
class PlatformTest : public ::testing::Test {
 protected:
  // The expected numbers below assume this 1080 x 1920 screen unless a test sets another size.
  void SetUp() override {
    Screen::SetSize(1080, 1920);
    AudioMixer::Main().Reset();
    Debug::AddSink(&log);
  }
  void TearDown() override {
    Screen::SetSize(1080, 1920);
    // The sink is a member of the fixture, so it must be unregistered before the fixture ends, or
    // later log calls would go to a dead object.
    Debug::RemoveSink(&log);
  }
  // Registers a scene at index 0 and loads it.
  Scene& Load(std::function<void(Scene&)> builder) {
    // The returned reference is to the manager's current scene and ends with it, so don't use it
    // after another successful load.
    SceneManager::Register(0, "Test", std::move(builder));
    SceneManager::LoadNow(0);
    return *SceneManager::Current();
  }
  MemoryLogSink log;
};

// A canvas with a root-level UI element of the given rect (anchored at the bottom-left corner).
GameObject* AddElement(Scene& scene, GameObject* parent, const std::string& name, Rect rect) {
  GameObject* o = scene.CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  // With both anchors on one point, sizeDelta is the size itself. With the pivot in the same
  // corner, anchoredPosition is the bottom-left corner, so rect is taken over unchanged, relative
  // to the parent.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->anchoredPosition = {rect.x, rect.y};
  rt->sizeDelta = {rect.width, rect.height};
  return o;
}

// ---- camera ----

TEST_F(PlatformTest, CameraMapsScreenCornersToTheOrthographicViewAndRoundTrips) {
  Scene scene;
  GameObject* eye = scene.CreateObject("Camera");
  eye->transform().SetPosition({0, -2, -10});
  auto* cam = eye->AddComponent<Camera>();
  cam->orthographicSize = 38;
  // orthographicSize is half the view's height, so half the width follows from the aspect: 38 *
  // 1080 / 1920 = 21.375. Around a camera at y -2 the view runs from -40 to 36.
  const float halfW = 38.0f * 1080.0f / 1920.0f;

  // The z given is the distance in front of the camera: 10 from a camera at z -10 lands on the
  // board plane at 0, while 0 stays on the camera's own plane at -10.
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint({540, 960, 10}), {0, -2, 0}, 1e-4f));
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint({0, 0, 0}), {-halfW, -40, -10}, 1e-4f));
  EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint({1080, 1920, 0}), {halfW, 36, -10}, 1e-4f));

  Screen::SetSize(720, 1600);  // a taller phone: the view widens with the aspect, never stretches
  for (Vector3 world :
       {Vector3{0, 0, 0}, Vector3{16, 15.56f, 0}, Vector3{-20.8f, -21, 0}, Vector3{3, 4, 0}}) {
    Vector3 screen = cam->WorldToScreenPoint(world);
    EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint(screen), world, 1e-3f))
        << world.x << "," << world.y;
  }
  // The height shown doesn't depend on the aspect: the upper edge, -2 + 38 = 36, still meets the
  // top pixel row of the taller screen.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 36, 0}).y, 1600.0f, 1e-2f);
}

TEST_F(PlatformTest, MainCameraIsTheFirstActiveOneOfTheCurrentScene) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* second = nullptr;
  Scene& scene = Load([&](Scene& s) {
    // Two cameras come before the expected one, each passed over for its own reason: this one is a
    // disabled component, the next sits on an inactive object.
    s.CreateObject("Off")->AddComponent<Camera>()->SetEnabled(false);
    GameObject* hidden = s.CreateObject("Hidden");
    hidden->AddComponent<Camera>();
    hidden->SetActive(false);
    second = s.CreateObject("Main")->AddComponent<Camera>();
  });
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // Main is off by now, so the answer can only change because Hidden is looked at again after it
  // is switched on.
  scene.FindIncludingInactive("Hidden")->SetActive(true);
  EXPECT_EQ(Camera::main()->name(), "Hidden");
}

// ---- picking ----

TEST_F(PlatformTest, BoxColliderFollowsPositionRotationScaleAndOffset) {
  Scene scene;
  GameObject* parent = scene.CreateObject("Board");
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* cell = scene.CreateObject("Cell", parent);
  cell->transform().SetLocalPosition({8, 0, 0});  // world x 16
  cell->transform().SetLocalRotation(Quaternion::AngleZ(90));
  auto* box = cell->AddComponent<BoxCollider2D>();
  box->size = {2, 6};    // world 4 x 12, turned: 12 wide, 4 tall
  box->offset = {0, 1};  // local +y is world -x after the turn: centre moves to x 14

  struct Case {
    Vector2 world;
    bool inside;
  };
  // The box covers x 8 to 20 and y -2 to 2: half of 12 and half of 4 on either side of the centre
  // (14, 0). The points lie just inside or just outside those edges.
  const Case cases[] = {
      {{14, 0}, true},                             // centre
      {{19.9f, 1.9f}, true},                       // near the turned corner
      {{20.1f, 0}, false},                         // past the long side
      {{8.1f, 0}, true},                           // far end of the long side
      {{7.9f, 0}, false},    {{14, 2.1f}, false},  // would be inside without the turn
      {{14, -1.9f}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box->OverlapPoint(c.world), c.inside) << c.world.x << "," << c.world.y;
  }
}

TEST_F(PlatformTest, OverlapPointPicksTheLastCreatedActiveEnabledCollider) {
  Scene scene;
  auto* below = scene.CreateObject("Below")->AddComponent<BoxCollider2D>();
  auto* above = scene.CreateObject("Above")->AddComponent<BoxCollider2D>();
  above->size = {4, 4};
  auto* elsewhere = scene.CreateObject("Elsewhere")->AddComponent<BoxCollider2D>();
  elsewhere->transform().SetPosition({10, 10, 0});

  // Both Below and Above contain the origin, so creation order decides here. Above reaches from -2
  // to 2, which is why (1.5, 0) is still its own.
  EXPECT_EQ(Physics2D::OverlapPoint(scene, {0, 0}), above);
  EXPECT_EQ(Physics2D::OverlapPoint(scene, {1.5f, 0}), above);
  EXPECT_EQ(Physics2D::OverlapPoint(scene, {10, 10}), elsewhere);
  EXPECT_EQ(Physics2D::OverlapPoint(scene, {5, 5}), nullptr);
  // A collider drops out of picking in two ways, by its own switch here and by its object's below.
  // Each time the next one underneath is found.
  above->SetEnabled(false);
  EXPECT_EQ(Physics2D::OverlapPoint(scene, {0, 0}), below);
  below->gameObject()->SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint(scene, {0, 0}), nullptr);
}

// ---- UI layout and pointer routing ----

TEST_F(PlatformTest, RectTransformLaysOutThroughAncestorsFromTheCanvas) {
  Scene scene;
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* panel = scene.CreateObject("Panel", canvas);
  auto* prt = panel->AddComponent<RectTransform>();
  prt->anchorMin = {0, 0};
  // The anchors span the full width and the lower half of the canvas, 1080 x 960. sizeDelta is
  // added to that span, which gives 1000 x 900.
  prt->anchorMax = {1, 0.5f};
  prt->sizeDelta = {-80, -60};  // 40 / 30 margins on each side
  GameObject* button = scene.CreateObject("Button", panel);
  auto* brt = button->AddComponent<RectTransform>();
  // The panel's top-right corner is at (40 + 1000, 30 + 900) = (1040, 930). The button's own
  // top-right corner lies 10 left of it and 20 below, and its size extends left and down from
  // there.
  brt->anchorMin = brt->anchorMax = {1, 1};  // top-right corner of the panel
  brt->pivot = {1, 1};
  brt->anchoredPosition = {-10, -20};
  brt->sizeDelta = {200, 100};
  GameObject* label = scene.CreateObject("Label", button);  // no RectTransform: the button's rect

  const Rect p = prt->CanvasRect();
  EXPECT_FLOAT_EQ(p.x, 40);
  EXPECT_FLOAT_EQ(p.y, 30);
  EXPECT_FLOAT_EQ(p.width, 1000);
  EXPECT_FLOAT_EQ(p.height, 900);
  // An object without a RectTransform takes the rect of the nearest ancestor that has one, so this
  // must equal the button's rect.
  const Rect b = RectTransform::CanvasRectOf(label);
  EXPECT_FLOAT_EQ(b.x, 1040 - 10 - 200);
  EXPECT_FLOAT_EQ(b.y, 930 - 20 - 100);
  EXPECT_FLOAT_EQ(b.width, 200);
  EXPECT_FLOAT_EQ(b.height, 100);
  EXPECT_TRUE(b.Contains(b.Center()));
  EXPECT_FALSE(b.Contains({b.x - 1, b.y}));
}

// The canvas takes the screen's shape at one scale: a wider screen widens it, a taller one heightens it,
// and a notch's insets keep it inside the safe area.
TEST_F(PlatformTest, TheCanvasFillsTheSafeAreaOfAScreenOfAnyShape) {
  EXPECT_EQ(EventSystem::ScreenToCanvas({540, 960}), (Vector2{540, 960}));
  EXPECT_EQ(Canvas::Size(), (Vector2{1080, 1920}));
  Screen::SetSize(1440, 1920);  // wider than 9:16
  EXPECT_EQ(Canvas::Size(), (Vector2{1440, 1920}));
  EXPECT_EQ(EventSystem::ScreenToCanvas({0, 0}), (Vector2{0, 0}));
  EXPECT_EQ(EventSystem::ScreenToCanvas({1440, 1920}), (Vector2{1440, 1920}));
  EXPECT_FLOAT_EQ(RectTransform::CanvasRectOf(nullptr).width, 1440);
  // The scale is the smaller of width / 1080 and height / 1920: here 540 / 1080 = 0.5 against
  // 0.75. The height in canvas units is then 1440 / 0.5 = 2880.
  Screen::SetSize(540, 1440);  // taller: half scale
  EXPECT_EQ(Canvas::Size(), (Vector2{1080, 2880}));
  EXPECT_EQ(EventSystem::ScreenToCanvas({270, 720}), (Vector2{540, 1440}));
  Vector2 back = EventSystem::CanvasToScreen({100, 200});
  EXPECT_EQ(EventSystem::ScreenToCanvas(back), (Vector2{100, 200}));
  Screen::SetSize(1920, 1080);  // landscape, a notch on the left and a bar at the bottom
  Screen::SetSafeInsets(120, 0, 0, 60);
  const Rect safe = Screen::safeArea();
  EXPECT_EQ((Vector2{safe.x, safe.y}), (Vector2{120, 60}));
  EXPECT_EQ((Vector2{safe.width, safe.height}), (Vector2{1800, 1020}));
  EXPECT_EQ(EventSystem::CanvasToScreen({0, 0}), (Vector2{120, 60}));
  // Only the safe area counts for the scale: 1020 / 1920 = 0.53125 is smaller than 1800 / 1080.
  // The canvas is therefore 1920 high and about 3388 wide, and its far corner meets the screen's
  // own corner.
  const Vector2 size = Canvas::Size();
  EXPECT_FLOAT_EQ(size.y, 1920);
  EXPECT_FLOAT_EQ(size.x, 1920.0f * 1800 / 1020);
  const Vector2 corner = EventSystem::CanvasToScreen(size);
  EXPECT_NEAR(corner.x, 1920, 0.01f);
  EXPECT_NEAR(corner.y, 1080, 0.01f);
  // Insets that leave no room, or are not numbers, are none.
  Screen::SetSafeInsets(1000, -5, 1000, std::nanf(""));
  // The two insets of 1000 together exceed the width of 1920, and neither -5 nor NaN is a usable
  // inset, so the full screen is safe again.
  EXPECT_EQ(Screen::safeArea().width, 1920);
  EXPECT_EQ(Screen::safeArea().height, 1080);
  // TearDown sets only the screen size, so the insets are cleared here for the tests that follow.
  Screen::SetSafeInsets(0, 0, 0, 0);
}

// A scene with a camera, one board collider and a canvas holding a button, a toggle and a plain image.
class TapTest : public PlatformTest {
 protected:
  // The base part runs first, since the canvas positions used for taps depend on the screen size
  // it sets. The backend exists before the scene is built and before any frame is stepped.
  void SetUp() override {
    PlatformTest::SetUp();
    backend = std::make_unique<HeadlessBackend>();
    Load([&](Scene& s) {
      s.CreateObject("Camera")->AddComponent<Camera>()->orthographicSize = 10;
      s.CreateObject("Cell")->AddComponent<BoxCollider2D>();
      GameObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<Canvas>();
      GameObject* b = AddElement(s, canvas, "Button", {100, 100, 200, 100});
      b->AddComponent<Image>();
      button = b->AddComponent<Button>();
      button->onClick.AddListener([this] { ++clicks; });
      // The label inside the button does not block the tap; the tap goes up to the button.
      GameObject* label = s.CreateObject("Label", b);
      label->AddComponent<Text>()->raycastTarget = true;
      GameObject* t = AddElement(s, canvas, "Toggle", {100, 300, 100, 100});
      t->AddComponent<Image>();
      toggle = t->AddComponent<Toggle>();
      toggle->onValueChanged.AddListener([this](bool on) { values.push_back(on); });
      // An image with no control on it, across the top 220 units, for asking whether the pointer
      // is over the interface where there is nothing to press.
      AddElement(s, canvas, "Banner", {0, 1700, 1080, 220})->AddComponent<Image>();
    });
  }
  // The backend goes first, in the reverse of SetUp. Ending it also takes it out as the platform
  // and audio backend.
  void TearDown() override {
    backend.reset();
    PlatformTest::TearDown();
  }
  // TapScreen only hands the tap over; the frame run by Step delivers it, so counters can be read
  // as soon as this returns.
  void Tap(Vector2 canvasPoint) {
    backend->TapScreen(EventSystem::CanvasToScreen(canvasPoint));
    backend->Step();
  }
  std::unique_ptr<HeadlessBackend> backend;
  // Both controls belong to the current scene, which the builder in SetUp fills. The pointers hold
  // only as long as that scene does.
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  int clicks = 0;
  std::vector<bool> values;
};

TEST_F(TapTest, TapOnAButtonClicksItOnceAndOnlyWhenItCanBePressed) {
  Tap({150, 120});
  EXPECT_EQ(clicks, 1);
  backend->Step(3);  // the tap is not repeated
  EXPECT_EQ(clicks, 1);

  // Three separate ways to be unpressable are tried in turn: not interactable, component disabled,
  // object inactive. Each is undone before the next, so one can't hide a failure of another, and
  // the count must stay at 1 throughout.
  button->interactable = false;
  Tap({150, 120});
  button->interactable = true;
  button->SetEnabled(false);
  Tap({150, 120});
  button->SetEnabled(true);
  button->gameObject()->SetActive(false);
  Tap({150, 120});
  EXPECT_EQ(clicks, 1);

  button->gameObject()->SetActive(true);
  Tap({50, 120});  // beside it
  EXPECT_EQ(clicks, 1);
  // The button covers x 100 to 300 and y 100 to 200, so this point is just inside its far corner.
  Tap({299, 199});
  EXPECT_EQ(clicks, 2);
}

TEST_F(TapTest, ImageAboveAButtonSwallowsTheTap) {
  Scene& scene = *SceneManager::Current();
  // Created last under the same canvas, so it lies on top of the button. It has no control of its
  // own, yet the tap stops at it until its raycastTarget is turned off.
  GameObject* cover = AddElement(scene, scene.Find("Canvas"), "Cover", {0, 0, 1080, 1920});
  cover->AddComponent<Image>();
  Tap({150, 120});
  EXPECT_EQ(clicks, 0);
  cover->GetComponent<Image>()->raycastTarget = false;
  Tap({150, 120});
  EXPECT_EQ(clicks, 1);
}

TEST_F(TapTest, TapOnAToggleFlipsItAndNotifies) {
  Tap({150, 350});
  Tap({150, 350});
  // The toggle starts on, so the first tap reports false and the second true. It is on again when
  // it is locked, and the third tap must leave it so.
  EXPECT_EQ(values, (std::vector<bool>{false, true}));
  toggle->interactable = false;
  Tap({150, 350});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_EQ(values.size(), 2u);
}

TEST_F(TapTest, PointerOverInterfaceOnlyOnRaycastTargets) {
  // No frame is stepped in this test: the answer comes from the pointer position last fed and the
  // scene as it stands at the call.
  Input::FeedPointer(EventSystem::CanvasToScreen({540, 1800}), false);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  Input::FeedPointer(EventSystem::CanvasToScreen({540, 960}), false);  // the board
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());

  Scene& scene = *SceneManager::Current();
  scene.Find("Banner")->GetComponent<Image>()->SetEnabled(false);
  Input::FeedPointer(EventSystem::CanvasToScreen({540, 1800}), false);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  scene.Find("Banner")->GetComponent<Image>()->SetEnabled(true);
  scene.Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
  // The pointer hasn't moved and the banner's image is on again, so the disabled canvas alone
  // makes the answer false.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(TapTest, TapWorldReachesTheColliderThroughTheCamera) {
  bool sawTap = false;
  // Does what a game component would: reads the tap in Update, turns it into a world point and
  // asks for a collider, but only where no interface element covers the pointer.
  struct Picker : Component {
    bool* out = nullptr;
    void Update() override {
      // A backend tap is pressed and released within one frame, so down and up are both set while
      // the button already counts as not held.
      if (Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0) && !Input::GetMouseButton(0)) {
        Camera* cam = Camera::main();
        Vector2 world = cam->ScreenToWorldPoint(Input::mousePosition()).XY();
        *out = Physics2D::OverlapPoint(*scene(), world) != nullptr && !EventSystem::IsPointerOverGameObject();
      }
    }
  };
  SceneManager::Current()->CreateObject("Picker")->AddComponent<Picker>()->out = &sawTap;
  backend->Step();  // Start
  // The view is 20 units high on 1920 pixels, 96 pixels a unit, so this is about pixel (559, 931):
  // inside the cell's box and clear of the button, the toggle and the banner.
  backend->TapWorld({0.2f, -0.3f});
  backend->Step();
  EXPECT_TRUE(sawTap);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));  // the frame's flags end with the frame
}

// Without a main camera a world point has no place on the screen, so the tap is dropped with an
// error and nothing is left waiting for a later frame.
TEST_F(PlatformTest, TapWorldWithoutACameraIsAnError) {
  HeadlessBackend backend;
  backend.TapWorld({0, 0});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "camera"));
  EXPECT_EQ(backend.pendingTaps(), 0u);
}

// ---- controls ----

TEST_F(PlatformTest, ToggleNotifiesOnlyOnChange) {
  Scene scene;
  auto* t = scene.CreateObject("T")->AddComponent<Toggle>();
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
  // A new toggle is on, so this changes nothing. Of the calls up to Press, only the first
  // SetIsOn(false) and Press itself change the value with notice, hence two reports of false. The
  // last Press finds the object inactive and is ignored.
  t->SetIsOn(true);
  t->SetIsOn(false);
  t->SetIsOn(false);
  t->SetIsOnWithoutNotify(true);
  t->SetIsOn(true);
  t->Press();
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  EXPECT_FALSE(t->isOn);
  t->gameObject()->SetActive(false);
  t->Press();
  EXPECT_FALSE(t->isOn);
}

TEST_F(PlatformTest, InputFieldCutsToTheLimitInCharactersAndNotifies) {
  Scene scene;
  auto* field = scene.CreateObject("LoginInput")->AddComponent<InputField>();
  field->characterLimit = 4;
  std::vector<std::string> changed, ended;
  field->onValueChanged.AddListener([&](std::string s) { changed.push_back(s); });
  field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
  // The limit counts characters: the four that are kept take five bytes. Cutting at four bytes
  // would also lose the d.
  field->SetText("n\xC3\xB6rdic");  // ö is two bytes
  EXPECT_EQ(field->text, "n\xC3\xB6rd");
  field->SetText("n\xC3\xB6rdxx");  // the same once cut: no change
  // Ending the edit reports the text as it was kept after the cut, not as it was passed in.
  field->EndEdit();
  EXPECT_EQ(changed, (std::vector<std::string>{"n\xC3\xB6rd"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"n\xC3\xB6rd"}));
}

TEST_F(PlatformTest, ScrollRectMovesContentWithinItsExtent) {
  Scene scene;
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* view = AddElement(scene, canvas, "LevelListPanel", {0, 0, 1080, 1000});
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = AddElement(scene, view, "Content", {0, 0, 1080, 3000});
  scroll->content = content;
  std::vector<float> seen;
  scroll->onValueChanged.AddListener([&](Vector2 v) { seen.push_back(v.y); });

  scroll->SetVerticalNormalizedPosition(1);  // unchanged: no notification
  // Position 1 shows the top of the content and 0 its bottom, so -500 moves down by 500 / 2000 and
  // leaves 0.75. The content's upper edge is then 500 above the top of the view.
  scroll->ScrollBy(-500);                    // a quarter of the 2000 that does not fit
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition, 0.75f);
  Rect r = RectTransform::CanvasRectOf(content);
  EXPECT_FLOAT_EQ(r.y + r.height, 1000 + 500);
  // Values outside 0 to 1 are clamped: -3 becomes 0, which puts the content's bottom edge on the
  // view's bottom edge. The listener hears 0 and not -3.
  scroll->SetVerticalNormalizedPosition(-3);
  r = RectTransform::CanvasRectOf(content);
  EXPECT_FLOAT_EQ(r.y, 0);
  EXPECT_EQ(seen, (std::vector<float>{0.75f, 0.0f}));
}

TEST_F(PlatformTest, ClipAnimationRunsInScaledGameTimeAndFinishesOnce) {
  ClipAnimation::RegisterClip("drop_right", 0.5f);
  Scene scene;
  auto* anim = scene.CreateObject("Prisoner")->AddComponent<ClipAnimation>();
  std::vector<std::string> finished;
  anim->onFinished.AddListener([&](std::string c) { finished.push_back(c); });
  // One frame before Play lets the component start, so the count below covers playing time only.
  scene.Frame(Time::kFixedStep);
  anim->Play("drop_right");
  int frames = 0;
  // The limit of 100 turns a clip that never finishes into a failed count instead of an endless
  // loop.
  while (anim->isPlaying() && frames < 100) {
    scene.Frame(Time::kFixedStep);
    ++frames;
  }
  // The clip of 0.5 s takes 30 fixed steps of 1/60 s each.
  EXPECT_EQ(frames, 30);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
  scene.Frame(Time::kFixedStep);
  EXPECT_EQ(finished, (std::vector<std::string>{"drop_right"}));

  // At half speed the same 30 frames advance the clip by 0.25 s, half its length. Play() without a
  // name runs the last clip again from its start.
  Time::SetTimeScale(0.5f);
  anim->Play();
  for (int i = 0; i < 30; ++i) scene.Frame(Time::kFixedStep);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-3f);
  // The time scale outlives this scene, so it is set back before anything else runs.
  Time::SetTimeScale(1);

  anim->Play("missing");
  // Playing an unregistered clip again must not log again: the count below stays at 1, so a
  // repeated call can't flood the log.
  anim->Play("missing");
  scene.Frame(Time::kFixedStep);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(log.Count("missing"), 1);
}

// ---- draw list ----

TEST_F(PlatformTest, DrawListOrdersWorldThenScreenAndLeavesOutHiddenThings) {
  Scene scene;
  GameObject* board = scene.CreateObject("Board");
  board->transform().SetLocalScale({2, 3, 1});
  auto sprite = [&](const std::string& name, int order, GameObject* parent) {
    auto* sr = scene.CreateObject(name, parent)->AddComponent<SpriteRenderer>();
    sr->sortingOrder = order;
    sr->sprite = name + ".png";
    return sr;
  };
  // B is created before A but has the higher order, so creation order alone would give the wrong
  // list. Where orders are equal, creation decides: A before Label, and B before C.
  sprite("B", 2, board);
  sprite("A", 1, board)->size = {1.5f, 2};
  sprite("C", 2, nullptr);
  sprite("Off", 0, board)->SetEnabled(false);
  sprite("Hidden", 0, board)->gameObject()->SetActive(false);
  auto* label = scene.CreateObject("Label", board)->AddComponent<TextMesh>();
  label->text = "12";
  label->sortingOrder = 1;
  // Created last among the world objects, yet it leads the list, ahead of the sprites with order 1
  // and 2.
  scene.CreateObject("Mask", board)->AddComponent<SpriteMask>();

  // Canvases: the later one in creation draws first by its lower order.
  GameObject* hud = scene.CreateObject("Hud");
  hud->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* panel = AddElement(scene, hud, "Panel", {0, 0, 100, 100});
  panel->AddComponent<Image>();
  // A child is listed directly after its parent and before the parent's next sibling, so Inner
  // comes between Panel and Sibling.
  AddElement(scene, panel, "Inner", {10, 10, 20, 20})->AddComponent<Text>()->text = "hi";
  AddElement(scene, hud, "Sibling", {0, 0, 10, 10})->AddComponent<Image>();
  GameObject* back = scene.CreateObject("Back");
  back->AddComponent<Canvas>()->sortingOrder = 1;
  back->AddComponent<Image>()->sprite = "bg";
  GameObject* gone = AddElement(scene, back, "Gone", {0, 0, 1, 1});
  gone->AddComponent<Image>();
  gone->SetActive(false);

  std::vector<DrawItem> items = BuildDrawList(scene);
  std::vector<std::string> objects;
  for (const DrawItem& i : items) objects.push_back(ObjectPath(i.object));
  EXPECT_EQ(objects, (std::vector<std::string>{"Board/Mask", "Board/A", "Board/Label", "Board/B", "C", "Back",
                                               "Hud/Panel", "Hud/Panel/Inner", "Hud/Sibling"}));
  EXPECT_EQ(items[1].kind, DrawKind::Sprite);
  // The world size is the sprite's own size times the board's scale: 1.5 * 2 = 3 and 2 * 3 = 6.
  EXPECT_EQ(items[1].size, (Vector2{3, 6}));
  EXPECT_EQ(items[2].kind, DrawKind::WorldText);
  EXPECT_EQ(items[2].text, "12");
  EXPECT_EQ(items[5].kind, DrawKind::Image);
  EXPECT_TRUE(items[5].screenSpace);
  // Back carries its image on the canvas object itself, without a RectTransform, so the image
  // fills the whole canvas.
  EXPECT_EQ(items[5].size, (Vector2{1080, 1920}));
  EXPECT_EQ(items[7].kind, DrawKind::Text);
  // A screen item's position is the centre of its rect: the corner at 10 plus half of 20 gives 20
  // on both axes. Its order is that of the canvas above it.
  EXPECT_EQ(items[7].position, (Vector3{20, 20, 0}));
  EXPECT_EQ(items[7].order, 5);

  // A label far longer than a screen shows reaches the backends cut, not whole, every frame.
  auto* huge = AddElement(scene, hud, "Huge", {0, 0, 10, 10})->AddComponent<Text>();
  // 20 MiB of text, set on a canvas Text and on the world label alike, since both kinds of item
  // must obey the limit.
  huge->text = std::string(20u << 20, 'n');
  label->text = huge->text;
  items = BuildDrawList(scene);
  for (const DrawItem& i : items) EXPECT_LE(i.text.size(), kMaxDrawnTextBytes) << ObjectPath(i.object);
}

// ---- scene loading ----

std::vector<std::string>* gTrace = nullptr;

// Records its callbacks as tag plus name, so the order across several objects and two scenes can
// be compared as one list. The manager keeps the last scene after a test ends, so Trace writes
// nothing once gTrace is null.
class Tracer : public Component {
 public:
  std::string tag;
  // Build index to ask for on each Update; a negative value asks for none.
  int loadOnUpdate = -1;

 protected:
  void Awake() override { Trace(".Awake"); }
  void Update() override {
    Trace(".Update");
    if (loadOnUpdate >= 0) SceneManager::LoadScene(loadOnUpdate);
  }
  void OnDestroy() override { Trace(".OnDestroy"); }
  void Trace(const char* what) {
    if (gTrace) gTrace->push_back(tag + what);
  }
};

TEST_F(PlatformTest, LoadSceneWaitsForTheFrameToEndAndBuildsBeforeAwake) {
  std::vector<std::string> trace;
  gTrace = &trace;
  SceneManager::Register(0, "Loader", [](Scene& s) {
    auto* t = s.CreateObject("First")->AddComponent<Tracer>();
    t->tag = "a";
    t->loadOnUpdate = 1;
    s.CreateObject("Second")->AddComponent<Tracer>()->tag = "b";
  });
  SceneManager::Register(1, "Game", [](Scene& s) {
    auto* t = s.CreateObject("Game")->AddComponent<Tracer>();
    t->tag = "game";  // set after AddComponent: Awake must still see it
  });
  SceneManager::LoadNow(0);
  ASSERT_EQ(SceneManager::Current()->name(), "Loader");
  trace.clear();
  // The request made in a's Update doesn't cut the frame short: b still updates. Then the old
  // scene ends, last created first, and the new one wakes but isn't updated until the next frame.
  SceneManager::RunFrame(Time::kFixedStep);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"a.Update", "b.Update", "b.OnDestroy", "a.OnDestroy", "game.Awake"}));
  EXPECT_EQ(SceneManager::Current()->name(), "Game");
  EXPECT_EQ(SceneManager::Current()->buildIndex(), 1);

  // Outside a frame a load waits for the next RunFrame, and runs before that frame.
  trace.clear();
  // The Game scene is still current after this call, so code that asks for a load can go on using
  // its own scene until the next RunFrame.
  SceneManager::LoadScene(0);
  EXPECT_EQ(SceneManager::Current()->name(), "Game");
  SceneManager::RunFrame(Time::kFixedStep);
  // The full start of the trace is game.OnDestroy, a.Awake, b.Awake, a.Update: the switch is
  // finished before the frame's first update.
  EXPECT_EQ(trace.front(), "game.OnDestroy");
  EXPECT_EQ(trace[2], "b.Awake");
  EXPECT_EQ(trace[3], "a.Update");
  // The vector is local to this test while the loaded scene lives on, and its objects would
  // otherwise write to a dead vector when they are destroyed.
  gTrace = nullptr;
}

TEST_F(PlatformTest, UnknownBuildIndexLogsAndKeepsTheScene) {
  Scene& scene = Load([](Scene& s) { s.CreateObject("Keep"); });
  SceneManager::LoadScene(7);
  SceneManager::LoadNow(8);
  SceneManager::RunFrame(Time::kFixedStep);
  // The address is compared, not just the name: a failed load must neither rebuild nor replace the
  // scene, whether it was asked for at once or through LoadScene.
  EXPECT_EQ(SceneManager::Current(), &scene);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "build index 7"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "build index 8"));
}

// ---- audio and platform calls ----

TEST_F(PlatformTest, HeadlessRecordsSoundsVibrationsUrlsAndQuit) {
  HeadlessBackend backend;
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxEditor);
  Scene& scene = Load([](Scene& s) {
    auto* src = s.CreateObject("Audio")->AddComponent<AudioSource>();
    src->clip = "win";
    auto* off = s.CreateObject("Off")->AddComponent<AudioSource>();
    off->clip = "land";
    off->gameObject()->SetActive(false);
  });
  auto* src = scene.Find("Audio")->GetComponent<AudioSource>();
  auto* off = scene.FindIncludingInactive("Off")->GetComponent<AudioSource>();
  src->Play();
  src->mute = true;
  src->PlayOneShot("select", 0.5f);  // muted sounds are still recorded
  EXPECT_EQ(backend.lastVolume, 0.0f);
  // An inactive object's source plays nothing by either call, and neither does a disabled one
  // further down. That leaves only win and select of the five requests.
  off->Play();
  off->PlayOneShot("land");
  src->SetEnabled(false);
  src->PlayOneShot("hammer1");
  EXPECT_EQ(backend.TakeSounds(), (std::vector<std::string>{"win", "select"}));
  // The Take calls empty their record, so each answers only for what happened since the one
  // before.
  EXPECT_TRUE(backend.TakeSounds().empty());
  EXPECT_EQ(backend.stopCount(), 1);  // disabling stopped it

  Handheld::Vibrate();
  Handheld::Vibrate();
  Application::OpenURL("https://example.com/?q=" + Application::EscapeURL("a b"));
  EXPECT_FALSE(backend.quitRequested());
  Application::Quit();
  EXPECT_EQ(backend.TakeVibrations(), 2);
  EXPECT_EQ(backend.TakeVibrations(), 0);
  EXPECT_EQ(backend.TakeUrls(), (std::vector<std::string>{"https://example.com/?q=a%20b"}));
  EXPECT_TRUE(backend.quitRequested());
}

TEST_F(PlatformTest, WithoutABackendPlatformCallsOnlyLog) {
  { HeadlessBackend gone; }
  // The backend that has just ended must not stay registered. Were its pointer kept, the calls
  // below would reach a dead object instead of falling back to the log.
  EXPECT_EQ(Application::GetPlatform(), nullptr);
  EXPECT_EQ(Audio::Backend(), nullptr);
  Scene scene;
  auto* src = scene.CreateObject("Audio")->AddComponent<AudioSource>();
  src->PlayOneShot("win");
  Handheld::Vibrate();
  Application::OpenURL("https://example.com");
  Application::Quit();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "https://example.com"));
  EXPECT_EQ(log.Count("Vibrate"), 1);
  EXPECT_EQ(log.Count("Quit"), 1);
}

TEST_F(PlatformTest, EscapeUrlKeepsOnlyUnreservedCharacters) {
  // Escaping works on bytes, so a two-byte UTF-8 character becomes two escapes, written in capital
  // hex digits. A space becomes %20, not a plus sign.
  const std::pair<std::string, std::string> cases[] = {
      {"AZaz09-_.~", "AZaz09-_.~"}, {"a b", "a%20b"}, {"x&y=z/?#+", "x%26y%3Dz%2F%3F%23%2B"},
      {"\xC3\xA9", "%C3%A9"},       {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Application::EscapeURL(in), out) << in;
}

TEST_F(PlatformTest, DevelopmentBuildFollowsTheBuildUnlessOverridden) {
  EXPECT_EQ(Application::isDevelopmentBuild(), VELMORA_DEVELOPMENT_BUILD != 0);
  // Flipping the current value makes the same check work in both kinds of build.
  Application::SetDevelopmentBuild(!Application::isDevelopmentBuild());
  EXPECT_NE(Application::isDevelopmentBuild(), VELMORA_DEVELOPMENT_BUILD != 0);
}

TEST_F(PlatformTest, MixerParametersAreDecibelsWithMinus80AsSilence) {
  AudioMixer& mixer = AudioMixer::Main();
  mixer.ExposeParameter("Sounds", 0);
  // The gain is 10 to the power dB / 20, so -20 gives 0.1 and 6.0206 doubles the level. From -80
  // down it is exactly silence rather than a very small gain.
  const std::pair<float, float> cases[] = {{0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f},
                                           {-80, 0}, {-100, 0},        {6.0206f, 2}};
  for (const auto& [dB, gain] : cases) {
    ASSERT_TRUE(mixer.SetFloat("Sounds", dB));
    EXPECT_NEAR(mixer.LinearVolume("Sounds"), gain, 1e-4f) << dB;
  }
  float value = 123;
  EXPECT_TRUE(mixer.GetFloat("Sounds", value));
  EXPECT_FLOAT_EQ(value, 6.0206f);

  // SetUp resets the mixer and only Sounds is exposed here, so both calls on Music fail, and each
  // logs its own message.
  EXPECT_FALSE(mixer.SetFloat("Music", -80));
  EXPECT_FALSE(mixer.GetFloat("Music", value));
  EXPECT_FLOAT_EQ(value, 6.0206f);  // untouched on failure
  EXPECT_EQ(log.Count("'Music' is not exposed"), 2);
}

}  // namespace

namespace {

// The image is white, so the tint shows unaltered in the drawn colour. The image and the button
// share one object and must give one item, not two.
TEST(DrawListButtons, ALockedButtonDrawsItsImageDimmedAndTurnsBackWhenUnlocked) {
  Scene scene;
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* entry = scene.CreateObject("Entry", canvas);
  entry->AddComponent<RectTransform>();
  entry->AddComponent<Image>()->color = Color(1, 1, 1, 1);
  auto* button = entry->AddComponent<Button>();
  button->interactable = false;
  std::vector<DrawItem> locked = BuildDrawList(scene);
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(locked[0].color, button->disabledTint);
  button->interactable = true;
  // The list is built afresh from the scene's state. Getting white back shows that drawing the
  // locked button did not overwrite the image's own colour.
  EXPECT_EQ(BuildDrawList(scene)[0].color, Color(1, 1, 1, 1));
}

}  // namespace
