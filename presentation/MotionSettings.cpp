/*
 * Reads the motion data file into a MotionSettings and copies the values onto the components that
 * play them. Loading checks each field as it goes and hands over a result only when all of them
 * pass. The Apply overloads then fill the door, flight and landing components by plain assignment,
 * so a later change to the settings reaches a component only through another Apply. RegisterClips
 * passes on the clip lengths, which Apply does not carry.
 */
#include "presentation/MotionSettings.h"

#include "engine/ClipAnimation.h"
#include "engine/Json.h"
#include "presentation/BottleMovement.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"

namespace velmora {

namespace {

// The motions ease from start to end, so a curve must run from 0 at t = 0 to 1 at t = 1.
bool ReadCurve(const engine::Json& root, const char* field, engine::AnimationCurve& out, std::string& error,
               const std::string& where) {
  engine::Json value;
  if (!engine::ReadField(root, field, value, error, where)) return false;
  engine::AnimationCurve curve;
  std::string curveError;
  if (!engine::AnimationCurve::FromJson(value, curve, curveError)) {
    error = where + ": field '" + field + "': " + curveError;
    return false;
  }
  // Allows for float rounding at the ends: 0.99995 at t = 1 passes, 0.9998 does not. Values
  // between the ends are not checked here. A curve that began at 0.2 would make a prisoner flying
  // from x = 0 to x = 10 jump to x = 2 in its first frame, and one that ended short would snap
  // onto the target.
  const float kTolerance = 1e-4f;
  float v0 = curve.Evaluate(0), v1 = curve.Evaluate(1);
  if (v0 < -kTolerance || v0 > kTolerance || v1 < 1 - kTolerance || v1 > 1 + kTolerance) {
    error = where + ": field '" + field + "' must run from 0 at t = 0 to 1 at t = 1";
    return false;
  }
  out = curve;
  return true;
}

// Durations in seconds: a motion shorter than a millisecond or longer than ten seconds is a data error,
// and so is a shake wider than a cell.
constexpr float kShortestTime = 0.001f;
constexpr float kLongestTime = 10.0f;
// In world units, unlike the two limits above.
constexpr float kWidestShake = 4.0f;

bool ReadTime(const engine::Json& root, const char* field, float& out, std::string& error,
              const std::string& where) {
  return engine::ReadField(root, field, out, kShortestTime, kLongestTime, error, where);
}

// Reads an object with a name and a length. Errors inside it are prefixed with the file and the
// clip's field, so a bad length in rightDrop can be told from one in leftDrop.
bool ReadClip(const engine::Json& root, const char* field, MotionSettings::Clip& out, std::string& error,
              const std::string& where) {
  engine::Json value;
  if (!engine::ReadObject(root, field, value, error, where)) return false;
  const std::string inner = where + ": " + field;
  MotionSettings::Clip clip;
  if (!engine::ReadNonEmpty(value, "name", clip.name, "name a clip", error, inner)) return false;
  if (!ReadTime(value, "length", clip.length, error, inner)) return false;
  out = clip;
  return true;
}

}  // namespace

bool LoadMotionSettings(const std::string& path, MotionSettings& out, std::string& error) {
  engine::Json root;
  if (!engine::LoadDataFile(path, root, error)) return false;
  // Filled apart from the caller's object, so a failure halfway cannot leave it with a mix of old
  // and new values.
  MotionSettings s;
  // The && chain stops at the first field that fails, so the error describes that one and is not
  // overwritten by a later field.
  const bool ok = ReadCurve(root, "selectCurve", s.selectCurve, error, path) &&
                  ReadCurve(root, "wrongSelectCurve", s.wrongSelectCurve, error, path) &&
                  ReadTime(root, "selectTime", s.selectTime, error, path) &&
                  ReadTime(root, "wrongTime", s.wrongTime, error, path) &&
                  engine::ReadField(root, "xWrongGap", s.xWrongGap, 0.0f, kWidestShake, error, path) &&
                  ReadCurve(root, "startMoveCurve", s.startMoveCurve, error, path) &&
                  ReadCurve(root, "middlePointMoveCurve", s.middlePointMoveCurve, error, path) &&
                  ReadCurve(root, "lastPointMoveCurve", s.lastPointMoveCurve, error, path) &&
                  ReadTime(root, "moveTime", s.moveTime, error, path) &&
                  ReadClip(root, "rightDrop", s.rightDrop, error, path) &&
                  ReadClip(root, "leftDrop", s.leftDrop, error, path);
  if (!ok) return false;
  out = s;
  return true;
}

void MotionSettings::Apply(BottleMovement& movement) const {
  movement._selectCurve = selectCurve;
  movement._wrongSelectCurve = wrongSelectCurve;
  movement._selectTime = selectTime;
  movement._wrongTime = wrongTime;
  movement._xWrongGap = xWrongGap;
}

// A flight picks its curve at the start of each leg but reads the time every frame, so applying
// this during a flight changes the current leg's speed at once and its curve only from the next
// leg.
void MotionSettings::Apply(ElementsMovement& movement) const {
  movement._startMoveCurve = startMoveCurve;
  movement._middlePointMoveCurve = middlePointMoveCurve;
  movement._lastPointMoveCurve = lastPointMoveCurve;
  movement._moveTime = moveTime;
}

// Only the names go to the drawer; the lengths reach the clip player through RegisterClips, under
// these same names.
void MotionSettings::Apply(ElementDraw& draw) const {
  draw._rightDrop = rightDrop.name;
  draw._lefrtDrop = leftDrop.name;
}

void MotionSettings::RegisterClips() const {
  engine::ClipAnimation::RegisterClip(rightDrop.name, rightDrop.length);
  engine::ClipAnimation::RegisterClip(leftDrop.name, leftDrop.length);
}

}  // namespace velmora
