// Door swings, the refusal shake, prisoner flights, the prisoner's drawing and the motion data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/Element.h"
#include "engine/AudioSource.h"
#include "engine/ClipAnimation.h"
#include "engine/IAudioBackend.h"
#include "engine/List.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Scene.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "presentation/BottleMovement.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"
#include "presentation/MotionSettings.h"
#include "presentation/PathMaker.h"

using namespace engine;
using velmora::BottleMovement;
using velmora::ElementDraw;
using velmora::ElementsMovement;
using velmora::MotionSettings;
using velmora::PathMaker;

namespace {

// Stands in for the sound output and notes clip names in the order they are started. Volume and
// the other arguments are ignored, so tests can check what was played and how often, but not how.
class RecordingAudio : public IAudioBackend {
 public:
  void PlayClip(const std::string& clip, float, bool, bool, const AudioSource*) override {
    played.push_back(clip);
  }
  void StopSource(const AudioSource*) override {}
  std::vector<std::string> played;
};

// For positions that come out of interpolation. Where a movement should end exactly on its target,
// the tests use EXPECT_EQ instead, so a missing final snap is not hidden by the tolerance.
void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::AddSink(&log);
    Audio::SetBackend(&audio);
  }
  void TearDown() override {
    Debug::RemoveSink(&log);
    // spriteSource is static and a test may store a lambda that refers to its own local variables.
    // Left in place, it would be called in a later test after those are gone.
    ElementDraw::spriteSource = nullptr;
  }
  // Each frame has the same fixed length, a sixtieth of a second going by the durations below:
  // 0.25 s is 15 frames. Tests can therefore count frames instead of measuring time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(Time::kFixedStep);
  }
  bool LoggedError(const std::string& text) const { return log.Contains(LogLevel::Error, text); }

  // A prisoner's drawing object with every part the template gives it.
  ElementDraw* MakePrisoner(GameObject* parent, const std::string& name = "prisoner") {
    GameObject* go = scene.CreateObject(name, parent);
    auto* draw = go->AddComponent<ElementDraw>();
    auto renderer = [&](const char* part, GameObject* under) {
      auto* r = under->CreateChild(part)->AddComponent<SpriteRenderer>();
      r->sprite = std::string(part) + ".png";
      // A marker that no slot produces. A renderer still at -100 was not touched by SetOrderLayer.
      r->sortingOrder = -100;
      return r;
    };
    draw->_ColorSprite = renderer("clothes", go);
    draw->_NoColorSprite = renderer("body", go);
    draw->_specialTexture = renderer("overlay", go);
    draw->_hideSprite = go->CreateChild("cover");
    // The cover's two renderers are children of the cover object, so switching that one object
    // hides or shows both.
    draw->_hideColorSprite = renderer("coverClothes", draw->_hideSprite);
    draw->_hideNoColorSprite = renderer("coverBody", draw->_hideSprite);
    draw->_hideSprite->SetActive(false);
    draw->_spriteMask = go->CreateChild("mask")->AddComponent<SpriteMask>();
    draw->animation = go->AddComponent<ClipAnimation>();
    draw->audioSource = go->AddComponent<AudioSource>();
    // The recording backend notes this name when the landing sound plays, which is how the tests
    // detect it.
    draw->audioSource->clip = "land";
    draw->_rightDrop = "drop_right";
    draw->_lefrtDrop = "drop_left";
    return draw;
  }

  // Members are destroyed in reverse order, so the log and the audio backend declared before the
  // scene outlive it and its components.
  MemoryLogSink log;
  RecordingAudio audio;
  Scene scene;
};

// ---- door swings and the shake ----

class BottleMovementTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    GameObject* bottle = scene.CreateObject("bottle");
    // A rest position away from the origin, so a shake that used absolute coordinates instead of
    // offsets would be noticed.
    bottle->transform().SetPosition({2, 1, 0});
    door = bottle->CreateChild("door");
    door->transform().SetRotation(closed);
    movement = bottle->AddComponent<BottleMovement>();
    movement->_door = door;
    // Linear curves make the eased fraction equal to the elapsed share of time, so the expected
    // values are plain ratios such as 7/15.
    movement->_selectCurve = AnimationCurve::Linear(0, 0, 1, 1);
    movement->_wrongSelectCurve = AnimationCurve::Linear(0, 0, 1, 1);
    movement->_selectTime = 0.25f;  // 15 frames
    movement->_wrongTime = 0.525f;  // 10.5 frames a leg, so each leg ends clearly in its 11th frame
    // Runs after the door and the settings are in place, so the component starts with them.
    Frames(1);
  }
  Quaternion doorRotation() const { return door->transform().rotation(); }
  Vector3 position() const { return movement->transform().position(); }

  const Quaternion closed = Quaternion::AngleZ(90);
  GameObject* door = nullptr;
  BottleMovement* movement = nullptr;
};

TEST_F(BottleMovementTest, DoorOpensToItsSideOverSelectTime) {
  for (bool isRight : {true, false}) {
    SCOPED_TRACE(isRight ? "right" : "left");
    // The pass before leaves the door open, so it is closed by hand to give both sides the same
    // start.
    door->transform().SetRotation(closed);
    const Quaternion open = isRight ? movement->RightOpenQuaternion : movement->LeftOpenQuaternion;
    movement->Select(isRight);
    EXPECT_TRUE(doorRotation() == closed);  // first frame at curve(0)
    // Select has already drawn the swing at time 0, so after seven more frames the elapsed share
    // is exactly 7 of 15.
    Frames(7);
    EXPECT_TRUE(doorRotation() == Quaternion::Lerp(closed, open, 7.0f / 15));
    Frames(7);
    EXPECT_FALSE(doorRotation() == open);
    // Sixteen frames in all, one more than the swing needs, so rounding in the summed frame times
    // cannot decide the result.
    Frames(2);
    EXPECT_TRUE(doorRotation() == open);
  }
  EXPECT_TRUE(movement->defoultDoorQuaternion() == closed);
  // The defaults: the right door turns to the identity, the left one a half turn.
  EXPECT_TRUE(movement->RightOpenQuaternion == Quaternion::Identity());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), movement->LeftOpenQuaternion), 180, 1e-3);
}

TEST_F(BottleMovementTest, ReleaseHalfwayClosesFromTheHalfOpenDoorOverTheFullSelectTime) {
  movement->Select(false);
  Frames(7);
  // The closing swing must begin here. Starting from the fully open rotation would make the door
  // jump at the moment of release.
  const Quaternion halfOpen = doorRotation();
  ASSERT_FALSE(halfOpen == closed);
  movement->Unselect();
  EXPECT_TRUE(doorRotation() == halfOpen);
  EXPECT_EQ(scene.RunningRoutineCount(), 1u);  // the opening swing is replaced, not left running
  Frames(7);
  // The remaining way is about half, but it still takes all 15 frames: at frame 7 the door has
  // covered 7/15 of the way from the half-open position, not of the full swing.
  EXPECT_TRUE(doorRotation() == Quaternion::Lerp(halfOpen, closed, 7.0f / 15));  // the opening swing is gone
  Frames(7);
  EXPECT_FALSE(doorRotation() == closed);
  Frames(2);
  EXPECT_TRUE(doorRotation() == closed);
}

TEST_F(BottleMovementTest, ShakeGoesToBothSidesAndBackTowardRestALegAThirdOfWrongTime) {
  const Vector3 rest{2, 1, 0};
  movement->Select(true);
  movement->WrongSelect();
  movement->Unselect();  // a refused move: the door closes while the bottle shakes
  ExpectNear(position(), rest);
  Frames(5);
  // Leg 1 runs from 2 to 1.7. Five of its 10.5 frames cover 0.3 * 5 / 10.5, about 0.143, giving x
  // of about 1.857.
  ExpectNear(position(), {2 - 0.3f * 5 / 10.5f, 1, 0});
  Frames(6);  // leg 1 ends in frame 11 exactly on rest - gap; leg 2 starts there in the same frame
  EXPECT_EQ(position(), Vector3(2 - 0.3f, 1, 0));
  Frames(5);
  // Leg 2 crosses both gaps, from 1.7 to 2.3, in the same time as leg 1 and so moves twice as
  // fast: five frames bring it to about 1.986.
  ExpectNear(position(), {1.7f + 0.6f * 5 / 10.5f, 1, 0});
  Frames(6);
  // The expectation is computed in the same steps as a target of left point plus two gaps. Written
  // as 2.3f it could differ in the last bit and fail the exact comparison.
  EXPECT_EQ(position().x, 2 - 0.3f + 2 * 0.3f);
  Frames(10);
  const Vector3 lastFrame{2.3f - 0.3f * 10 / 10.5f, 1, 0};
  // Ten of the 10.5 frames of leg 3 are done, which puts x at about 2.014, still a little off the
  // rest point at 2.
  ExpectNear(position(), lastFrame);
  Frames(5);  // the way back ends without snapping onto the rest position
  ExpectNear(position(), lastFrame);
  EXPECT_NE(position().x, rest.x);
  EXPECT_TRUE(doorRotation() == closed);
}

TEST_F(BottleMovementTest, SecondRefusalRestartsFromWhereTheBottleIsAimingAtTheRestPoints) {
  movement->WrongSelect();
  // Eleven frames finish leg 1 and five go into leg 2, so the bottle is at about 1.986 when the
  // second refusal comes.
  Frames(16);  // into leg 2
  const Vector3 from = position();
  ASSERT_GT(from.x, 1.7f);
  movement->WrongSelect();
  ExpectNear(position(), from);
  Frames(5);
  ExpectNear(position(), from + (Vector3(1.7f, 1, 0) - from) * (5 / 10.5f));
  Frames(6);
  // The target still counts from the rest position. Taken from where the bottle was, it would be
  // about 1.686, and repeated refusals would let the bottle wander off.
  EXPECT_EQ(position(), Vector3(2 - 0.3f, 1, 0));
  EXPECT_EQ(movement->wrongPositionTo(), Vector3(2 - 0.3f, 1, 0));
}

TEST_F(BottleMovementTest, RefusalStopsTheOpeningSwingAndTheReleaseClosesFromThere) {
  movement->Select(false);
  Frames(5);
  const Quaternion partial = doorRotation();
  movement->WrongSelect();
  Frames(3);
  // A swing still running would have turned the door further in these three frames, so equality
  // shows that the refusal stopped it.
  EXPECT_TRUE(doorRotation() == partial);
  movement->Unselect();
  Frames(3);
  // The full 15 frames apply again from the partial rotation, so three frames give 3/15; the 13
  // that follow make 16 and end the swing.
  EXPECT_TRUE(doorRotation() == Quaternion::Lerp(partial, closed, 3.0f / 15));
  Frames(13);
  EXPECT_TRUE(doorRotation() == closed);
}

TEST_F(PresentationTest, BottleWithoutDoorLogsAndStillShakes) {
  auto* movement = scene.CreateObject("lonely")->AddComponent<BottleMovement>();
  Frames(1);
  EXPECT_TRUE(LoggedError("_door"));
  movement->Select(true);
  movement->Unselect();
  movement->WrongSelect();
  // The whole shake lasts 31.5 frames, so 40 are enough for it to finish. With no routine left,
  // neither the swings without a door nor the shake hang on.
  Frames(40);
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

// ---- paths ----

class PathTest : public PresentationTest {
 protected:
  // A bottle under an offset parent, so world positions are what counts.
  GameObject* MakeBottle(const std::string& name, Vector3 at, float outPointY, bool withOutPoint = true) {
    // The holder adds (1, 1, 0) to everything below it. A bottle at (-3, 0, 0) stands at (-2, 1,
    // 0) in the world, its slot at (-2, 0, 0) and an out point of height 2 at (-2, 3, 0).
    GameObject* holder = scene.CreateObject(name + "Holder");
    holder->transform().SetPosition({1, 1, 0});
    GameObject* bottle = scene.CreateObject(name, holder);
    bottle->transform().SetLocalPosition(at);
    // The out point is a sibling of the returned slot and is found by name through the slot's
    // parent, so tests pass only the slot.
    if (withOutPoint) bottle->CreateChild("OutPoint")->transform().SetLocalPosition({0, outPointY, 0});
    GameObject* slot = bottle->CreateChild("slot");
    slot->transform().SetLocalPosition({0, -1, 0});
    return slot;
  }
  PathMaker* maker() { return scene.CreateObject("paths")->AddComponent<PathMaker>(); }
};

TEST_F(PathTest, PathGoesThroughTheTargetDoorOnlyWhenItStandsAtAnotherHeight) {
  struct Case {
    float targetOutY;
    // With a height of 2 both doors are at world height 3 and the flight goes from door straight
    // to slot. With 2.5 the target door is at 3.5, and its position becomes an extra point in
    // between.
    size_t points;
  } cases[] = {{2, 2}, {2.5f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetOutY);
    GameObject* from = MakeBottle("from", {-3, 0, 0}, 2);
    GameObject* to = MakeBottle("to", {3, 0, 0}, c.targetOutY);
    const engine::List<Vector3> path = maker()->MakePath(from, to);
    ASSERT_EQ(path.size(), c.points);
    // The path begins at the door of the starting bottle. The slot the prisoner leaves is not part
    // of it, because the flight starts from wherever the object is.
    EXPECT_EQ(path.front(), Vector3(-2, 3, 0));
    if (c.points == 3) {
      EXPECT_EQ(path[1], Vector3(4, 1 + c.targetOutY, 0));
    }
    EXPECT_EQ(path.back(), Vector3(4, 0, 0));
  }
}

TEST_F(PathTest, SlotsAndMissingOutPoints) {
  GameObject* from = MakeBottle("from", {-3, 0, 0}, 2);
  GameObject* to = MakeBottle("to", {3, 0, 0}, 4);
  auto* fromElement = from->AddComponent<velmora::Element>();
  auto* toElement = to->AddComponent<velmora::Element>();
  // Passing the Element components must give the same path as passing their objects.
  EXPECT_EQ(maker()->MakePath(fromElement, toElement), maker()->MakePath(from, to));

  GameObject* doorless = MakeBottle("doorless", {0, 0, 0}, 0, false);
  // An unusable end gives an empty path in each of these cases: no out point, a null slot, or a
  // slot without a parent bottle to look in.
  EXPECT_TRUE(maker()->MakePath(from, doorless).empty());
  EXPECT_TRUE(LoggedError("'doorless' has no child 'OutPoint'"));
  EXPECT_TRUE(maker()->MakePath(nullptr, to).empty());
  EXPECT_TRUE(maker()->MakePath(scene.CreateObject("rootSlot"), to).empty());
}

// ---- flights ----

class FlightTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    movement = MakeCarrier("slotA");
    Frames(1);  // starts, and gives the frame time its step
  }
  ElementsMovement* MakeCarrier(const std::string& name) {
    auto* m = scene.CreateObject(name)->AddComponent<ElementsMovement>();
    // Constant curves show which curve eases a leg; 10.5 frames a leg.
    m->_startMoveCurve = AnimationCurve::Constant(0.1f);
    m->_middlePointMoveCurve = AnimationCurve::Constant(0.2f);
    m->_lastPointMoveCurve = AnimationCurve::Constant(0.3f);
    m->_moveTime = 0.175f;
    return m;
  }
  // Builds a landing callback. It keeps references to the counter and the list, so both must
  // outlive the flight. With a list and a drawing object it also records the clip and the sounds
  // as they are at the moment of landing, which reveals the order of events.
  std::function<void()> Count(int& n, std::vector<std::string>* seen = nullptr, ElementDraw* draw = nullptr) {
    return [this, &n, seen, draw] {
      ++n;
      if (seen && draw) {
        seen->push_back(draw->animation->clip() + (draw->animation->isPlaying() ? " playing" : ""));
        seen->insert(seen->end(), audio.played.begin(), audio.played.end());
      }
    };
  }
  ElementsMovement* movement = nullptr;
};

TEST_F(FlightTest, EachLegTakesMoveTimeWithStartMiddleAndLastCurves) {
  const Vector3 p0{10, 0, 0}, p1{10, 10, 0}, p2{20, 10, 0};
  struct Case {
    engine::List<Vector3> points;
    // Which curve applies depends on the position in the path: the last leg takes the last curve
    // even when it is also the first, and the middle curve appears only from three points on.
    std::vector<float> curves;  // the eased fraction of each leg, in order
  } cases[] = {
      {{p2}, {0.3f}},            // a single point: the last curve wins
      {{p0, p2}, {0.1f, 0.3f}},  // same-height doors
      {{p0, p1, p2}, {0.1f, 0.2f, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    ElementDraw* draw = MakePrisoner(nullptr);
    GameObject* go = draw->gameObject();
    Frames(1);
    int landed = 0;
    movement->MoveTo(go, c.points, Count(landed));
    // The new prisoner has no parent and stands at the origin. With {p0, p2}, leg 1 holds at a
    // tenth of (10, 0, 0), that is (1, 0, 0), and leg 2 at (13, 3, 0).
    Vector3 from{0, 0, 0};
    for (size_t k = 0; k < c.points.size(); ++k) {
      // Each leg's first frame is drawn in the frame the previous leg ends (or in the call).
      ExpectNear(go->transform().position(), from + (c.points[k] - from) * c.curves[k]);
      // A leg lasts 10.5 frames, so it still holds after ten and ends in the eleventh.
      Frames(10);
      ExpectNear(go->transform().position(), from + (c.points[k] - from) * c.curves[k]);
      EXPECT_EQ(landed, 0);
      Frames(1);
      from = c.points[k];
    }
    EXPECT_EQ(go->transform().position(), c.points.back());
    EXPECT_EQ(landed, 1);
    // Frames beyond the end must not bring a second callback, since whoever counts landings would
    // go wrong.
    Frames(20);
    EXPECT_EQ(landed, 1);
    Component::Destroy(go);
    Frames(1);
  }
}

TEST_F(FlightTest, LandingPlaysTheDropOfItsSideAndTheSoundBeforeTheCallback) {
  // Registering gives the clips a length, so that they are still playing when the callback looks
  // at them.
  ClipAnimation::RegisterClip("drop_right", 0.5f);
  ClipAnimation::RegisterClip("drop_left", 0.5f);
  struct Case {
    float x;
    // The side comes from the sign of the landing x: only values above zero are right, so exactly
    // 0 plays the left clip.
    const char* clip;
  } cases[] = {{0, "drop_left"}, {0.01f, "drop_right"}, {-2, "drop_left"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    audio.played.clear();
    ElementDraw* draw = MakePrisoner(nullptr);
    Frames(1);
    int landed = 0;
    std::vector<std::string> seen;
    movement->MoveTo(draw->gameObject(), {{c.x, 1, 0}}, Count(landed, &seen, draw));
    EXPECT_TRUE(audio.played.empty());
    Frames(11);
    EXPECT_EQ(landed, 1);
    // The list was filled inside the callback, so it proves that the drop clip and the sound had
    // already started by then.
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(c.clip) + " playing", "land"}));
    Component::Destroy(draw->gameObject());
  }
}

TEST_F(FlightTest, TwoFlightsFromOneSlotBothLand) {
  ElementDraw* first = MakePrisoner(nullptr, "first");
  ElementDraw* second = MakePrisoner(nullptr, "second");
  Frames(1);
  int landedFirst = 0, landedSecond = 0;
  movement->MoveTo(first->gameObject(), {{5, 5, 0}, {6, 0, 0}}, Count(landedFirst));
  // Two legs need 22 frames. The first flight lands 16 frames from here, when the second, six
  // frames behind, is still in its last leg and needs six more.
  Frames(6);  // the next prisoner leaves before the first one lands
  movement->MoveTo(second->gameObject(), {{5, 5, 0}, {7, 0, 0}}, Count(landedSecond));
  Frames(16);
  EXPECT_EQ(landedFirst, 1);
  EXPECT_EQ(first->gameObject()->transform().position(), Vector3(6, 0, 0));
  EXPECT_EQ(landedSecond, 0);
  Frames(6);
  EXPECT_EQ(landedSecond, 1);
  EXPECT_EQ(second->gameObject()->transform().position(), Vector3(7, 0, 0));
  // One landing sound for each prisoner; neither flight replaced the other, although both belong
  // to the same carrier.
  EXPECT_EQ(audio.played.size(), 2u);
}

TEST_F(FlightTest, FlightBackTakesOverAndTheEarlierFlightCountsAsLandedAtOnce) {
  // The flight back starts from another carrier, so the takeover has to follow the drawing object
  // and not the component that launched it.
  ElementsMovement* target = MakeCarrier("slotB");
  ElementDraw* draw = MakePrisoner(nullptr);
  GameObject* go = draw->gameObject();
  Frames(1);
  int landedThere = 0, landedBack = 0;
  movement->MoveTo(go, {{0, 5, 0}, {10, 5, 0}, {10, 0, 0}}, Count(landedThere));
  Frames(14);  // in the middle leg
  EXPECT_FALSE(ElementsMovement::IsFlying(nullptr));
  EXPECT_TRUE(ElementsMovement::IsFlying(go));
  // In the middle leg from (0, 5, 0) to (10, 5, 0) the curve holds at 0.2, so the object is at (2,
  // 5, 0). The flight back has to begin there, without a jump.
  const Vector3 from = go->transform().position();
  const Vector3 home{-4, 0, 0};
  target->MoveTo(go, {{3, 5, 0}, home}, Count(landedBack));
  // The replaced flight still reports its landing, so whoever waits for that callback is not left
  // waiting.
  EXPECT_EQ(landedThere, 1);  // at once, without drop or sound
  EXPECT_TRUE(audio.played.empty());
  EXPECT_FALSE(draw->animation->isPlaying());
  for (int f = 0; f < 5; ++f) {
    Frames(1);  // only the flight back moves the object now
    // A tenth of the way from (2, 5, 0) to (3, 5, 0) is (2.1, 5, 0). If the old flight were still
    // running, it would pull the object elsewhere in some of these frames.
    ExpectNear(go->transform().position(), from + (Vector3(3, 5, 0) - from) * 0.1f);
  }
  // Five frames are done, so 17 more complete the 22 of the two legs. The single sound belongs to
  // this landing, and the left clip follows from x = -4.
  Frames(17);
  EXPECT_EQ(landedBack, 1);
  EXPECT_EQ(landedThere, 1);
  EXPECT_EQ(go->transform().position(), home);
  EXPECT_EQ(audio.played, (std::vector<std::string>{"land"}));
  EXPECT_EQ(draw->animation->clip(), "drop_left");
  EXPECT_FALSE(ElementsMovement::IsFlying(go));
}

TEST_F(FlightTest, DestroyedDrawingObjectEndsItsFlightWithoutCallback) {
  ElementDraw* doomed = MakePrisoner(nullptr, "doomed");
  ElementDraw* other = MakePrisoner(nullptr, "other");
  Frames(1);
  int landedDoomed = 0, landedOther = 0;
  movement->MoveTo(doomed->gameObject(), {{1, 1, 0}, {2, 0, 0}}, Count(landedDoomed));
  movement->MoveTo(other->gameObject(), {{1, 1, 0}, {3, 0, 0}}, Count(landedOther));
  Frames(4);
  GameObject* doomedObject = doomed->gameObject();
  Component::Destroy(doomedObject);  // the level is cleared under it
  // More than the 22 frames both flights need, so a late callback for the destroyed object would
  // have come by now. The other flight from the same carrier must still land.
  Frames(30);
  EXPECT_EQ(landedDoomed, 0);
  EXPECT_EQ(landedOther, 1);
  EXPECT_EQ(audio.played.size(), 1u);
}

TEST_F(FlightTest, BadRequestsAreLoggedAndLoseNoLanding) {
  int landed = 0;
  movement->MoveTo(nullptr, {{1, 1, 0}}, Count(landed));
  EXPECT_TRUE(LoggedError("no drawing object"));
  // With no object there is nothing that could land, so the callback is not called.
  EXPECT_EQ(landed, 0);
  ElementDraw* draw = MakePrisoner(nullptr);
  movement->MoveTo(draw->gameObject(), {}, Count(landed));
  EXPECT_TRUE(LoggedError("empty path"));
  // With an object but no points the flight is over before it begins, and the callback runs at
  // once. A caller counting flights in the air therefore does not get stuck.
  EXPECT_EQ(landed, 1);
}

// ---- drawing ----

TEST_F(PresentationTest, OrdersStackPrisonersBySlotAndCoverOnlyWhileHidden) {
  for (int slot : {0, 1, 2, 3, 5}) {
    for (bool hidden : {false, true}) {
      SCOPED_TRACE(std::to_string(slot) + (hidden ? " hidden" : ""));
      ElementDraw* draw = MakePrisoner(nullptr);
      draw->IsHide(hidden);
      draw->SetOrderLayer(slot);
      // Each slot has ten orders to itself and uses offsets 1 to 4. Slot 1 starts at 11, above the
      // highest of slot 0, which is 4, so prisoners never interleave.
      EXPECT_EQ(draw->_ColorSprite->sortingOrder, slot * 10 + 1);
      EXPECT_EQ(draw->_NoColorSprite->sortingOrder, slot * 10 + 2);
      EXPECT_EQ(draw->_specialTexture->sortingOrder, slot * 10 + 1);
      // The cover is ordered only if the prisoner is hidden at the time of the call, so IsHide has
      // to come before SetOrderLayer. Otherwise the marker -100 stays.
      EXPECT_EQ(draw->_hideColorSprite->sortingOrder, hidden ? slot * 10 + 3 : -100);
      EXPECT_EQ(draw->_hideNoColorSprite->sortingOrder, hidden ? slot * 10 + 4 : -100);
    }
  }
}

TEST_F(PresentationTest, CoverAndMaskFollowTheHiddenStateAndStartFixesTheMaskShape) {
  int spriteCalls = 0;
  ElementDraw::spriteSource = [&](ElementDraw& d) {
    ++spriteCalls;
    // Changes the clothes sprite, so the mask check below can tell whether the mask was set from
    // the new art or from the template's.
    d._ColorSprite->sprite = "race_clothes.png";
  };
  ElementDraw* draw = MakePrisoner(nullptr);
  const Color red{1, 0, 0, 1};
  draw->SetColor(red);
  draw->IsHide(true);
  draw->SetOrderLayer(2);
  EXPECT_TRUE(draw->isHidden());
  EXPECT_TRUE(draw->_hideSprite->activeSelf());
  EXPECT_FALSE(draw->_spriteMask->enabled());
  EXPECT_EQ(spriteCalls, 1);

  Frames(1);  // Start: art once, then the mask takes the clothes' shape
  EXPECT_EQ(spriteCalls, 2);
  // The order inside Start matters: the art is chosen first and the mask copies it afterwards. The
  // other way round, the mask would keep the shape of "clothes.png".
  EXPECT_EQ(draw->_spriteMask->sprite, "race_clothes.png");

  draw->IsHide(false);
  EXPECT_FALSE(draw->isHidden());
  EXPECT_FALSE(draw->_hideSprite->activeSelf());
  EXPECT_TRUE(draw->_spriteMask->enabled());
  // Slot 2 gave 23 and 24 while hidden. Uncovering does not reset them, as the inactive cover is
  // not drawn anyway.
  EXPECT_EQ(draw->_hideColorSprite->sortingOrder, 23);  // orders stay as they were
  EXPECT_EQ(draw->_hideNoColorSprite->sortingOrder, 24);
  // Only the clothes take the prisoner's colour. The cover's clothes stay white, so a hidden
  // prisoner does not give its colour away.
  EXPECT_EQ(draw->_ColorSprite->color, red);
  EXPECT_EQ(draw->color(), red);
  EXPECT_EQ(draw->_NoColorSprite->color, Color::White());
  EXPECT_EQ(draw->_hideColorSprite->color, Color::White());
}

TEST_F(PresentationTest, PrisonerWithoutPartsLogsEachMissingOne) {
  auto* draw = scene.CreateObject("bare")->AddComponent<ElementDraw>();
  // These calls come before the first frame and with every part missing, so each has to cope with
  // null parts by itself.
  draw->SetColor(Color::Black());
  draw->IsHide(true);
  draw->SetOrderLayer(1);
  draw->PlayDropAmim(true);
  draw->PlaySound();
  Frames(1);
  for (const char* field : {"_ColorSprite", "_NoColorSprite", "_specialTexture", "_hideSprite", "_spriteMask",
                            "animation", "audioSource"}) {
    EXPECT_TRUE(LoggedError(std::string(field) + " is not set")) << field;
  }
  // The colour is remembered apart from the renderer, so it can be asked for even when there is
  // nothing to paint.
  EXPECT_EQ(draw->color(), Color::Black());
}

// ---- motion data ----

class MotionSettingsTest : public PresentationTest {
 protected:
  std::string Write(const std::string& text) {
    // The process id separates tests running in parallel. Within one process each call overwrites
    // the same file, so a file has to be loaded before the next one is written.
    const std::string path = ::testing::TempDir() + "motion_test_" + std::to_string(getpid()) +
                             ".json";  // ctest runs cases side by side
    // The temporary stream is closed at the end of the statement, so the text is complete on disk
    // when the path is returned.
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(MotionSettingsTest, ShippedFileLoadsAndApplies) {
  MotionSettings s;
  std::string error;
  ASSERT_TRUE(velmora::LoadMotionSettings(std::string(VELMORA_ASSETS_DIR) + "/data/motion.json", s, error))
      << error;
  // Each shipped curve must start at 0, end at 1 and not fall in between. The last leg of a
  // movement then ends where it should, without running backwards; the small tolerance allows for
  // rounding.
  for (const AnimationCurve* c : {&s.selectCurve, &s.wrongSelectCurve, &s.startMoveCurve,
                                  &s.middlePointMoveCurve, &s.lastPointMoveCurve}) {
    EXPECT_NEAR(c->Evaluate(0), 0, 1e-4);
    EXPECT_NEAR(c->Evaluate(1), 1, 1e-4);
    for (float t = 0; t < 1; t += 0.05f) EXPECT_LE(c->Evaluate(t), c->Evaluate(t + 0.05f) + 1e-5f);
  }
  EXPECT_FLOAT_EQ(s.wrongTime, 0.5f);
  EXPECT_FLOAT_EQ(s.xWrongGap, 0.3f);
  EXPECT_EQ(s.rightDrop.name, "drop_right");
  EXPECT_EQ(s.leftDrop.name, "drop_left");

  BottleMovement* bottle = scene.CreateObject("b")->AddComponent<BottleMovement>();
  ElementsMovement* flight = scene.CreateObject("e")->AddComponent<ElementsMovement>();
  s.Apply(*bottle);
  s.Apply(*flight);
  EXPECT_EQ(bottle->_selectTime, s.selectTime);
  EXPECT_EQ(bottle->_wrongTime, s.wrongTime);
  EXPECT_EQ(bottle->_xWrongGap, s.xWrongGap);
  // Curves are compared through a sample at the middle, where two different easings are likely to
  // differ; the end points are 0 and 1 for all of them.
  EXPECT_EQ(bottle->_selectCurve.Evaluate(0.5f), s.selectCurve.Evaluate(0.5f));
  EXPECT_EQ(flight->_moveTime, s.moveTime);
  EXPECT_EQ(flight->_lastPointMoveCurve.Evaluate(0.5f), s.lastPointMoveCurve.Evaluate(0.5f));
  s.RegisterClips();
  EXPECT_FLOAT_EQ(ClipAnimation::ClipLength("drop_left"), s.leftDrop.length);
}

TEST_F(MotionSettingsTest, ErrorsNameTheFileAndFieldAndKeepTheOldSettings) {
  // The members of an object without the braces and without leftDrop, so each case can append what
  // it needs before closing it.
  const std::string good =
      R"("selectCurve": {"linear": [0, 0, 1, 1]}, "wrongSelectCurve": {"linear": [0, 0, 1, 1]},
    "selectTime": 0.25, "wrongTime": 0.5, "xWrongGap": 0.3, "startMoveCurve": {"linear": [0, 0, 1, 1]},
    "middlePointMoveCurve": {"linear": [0, 0, 1, 1]}, "lastPointMoveCurve": {"linear": [0, 0, 1, 1]},
    "moveTime": 0.18, "rightDrop": {"name": "drop_right", "length": 0.3})";
  const std::string left = R"(, "leftDrop": {"name": "drop_left", "length": 0.3})";
  struct Case {
    std::string json;
    const char* field;
  } cases[] = {
      {"{" + good + "}", "leftDrop"},
      {"{" + good + R"(, "leftDrop": {"name": "drop_left"}})", "length"},
      {"{" + good + R"(, "leftDrop": {"name": "", "length": 1}})", "name"},
      {"{" + good + left + R"(, "moveTime": 0})", "moveTime"},
      {"{" + good + left + R"(, "xWrongGap": -1})", "xWrongGap"},
      {"{" + good + left + R"(, "selectCurve": {"linear": [0, 1, 1, 0]}})", "selectCurve"},
      {"{" + good + left + R"(, "startMoveCurve": {"sine": 1}})", "startMoveCurve"},
      {"{" + good + left + R"(, "selectTime": "fast"})", "selectTime"},
      {"[1, 2]", "top level"},
      {"{", "parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string path = Write(c.json);
    MotionSettings s;
    // A value none of the files contain. If it is still 7 after the failure, the loader did not
    // write a half-read result into the caller's settings.
    s.moveTime = 7;
    std::string error;
    EXPECT_FALSE(velmora::LoadMotionSettings(path, s, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_EQ(s.moveTime, 7);
  }
  MotionSettings s;
  std::string error;
  // The counterpart to the cases above: the same text without an alteration loads, so each of
  // those failures comes from its one change.
  EXPECT_TRUE(velmora::LoadMotionSettings(Write("{" + good + left + "}"), s, error)) << error;
  EXPECT_FALSE(velmora::LoadMotionSettings(::testing::TempDir() + "no_such_motion.json", s, error));
  EXPECT_NE(error.find("no_such_motion.json"), std::string::npos);
}

}  // namespace
