/*
 * Moves a bottle's door and body with routines that advance once a frame: Select and Unselect turn
 * the door, WrongSelect shakes the whole bottle sideways. Start has to run first, because it
 * records the closed rotation and the rest position that these motions return to. A new door swing
 * replaces the running one, and a shake stops the component's other routines before it begins.
 */
#include "presentation/BottleMovement.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace velmora {

using engine::Quaternion;
using engine::Vector3;

void BottleMovement::Start() {
  if (_door) {
    _defoultDoorQuaternion = _door->transform().rotation();
  } else {
    engine::Debug::LogError("BottleMovement: _door is not set on '" + name() + "'");
  }
  _defoultPosition = transform().position();
  _wrongPositionTo = Vector3(_defoultPosition.x - _xWrongGap, _defoultPosition.y, _defoultPosition.z);
}

void BottleMovement::Select(bool isRight) {
  SwingDoorTo(isRight ? RightOpenQuaternion : LeftOpenQuaternion);
}

void BottleMovement::Unselect() {
  SwingDoorTo(_defoultDoorQuaternion);
}

void BottleMovement::WrongSelect() {
  if (_refusalAudio && !_refusalClip.empty()) _refusalAudio->PlayOneShot(_refusalClip);
  StopAllRoutines();
  // The id is cleared because the stop above has ended that swing; the next SwingDoorTo then has
  // nothing to stop.
  _doorRoutine = {};
  _wrongRoutine = StartRoutine(onWrongSelect());
}

void BottleMovement::SwingDoorTo(Quaternion target) {
  if (!_door) {
    engine::Debug::LogError("BottleMovement: _door is not set on '" + name() + "'");
    return;
  }
  // A new swing takes over from wherever the running one left the door.
  if (_doorRoutine) StopRoutine(_doorRoutine);
  _doorRoutine = StartRoutine(onSelectOpenDoor(_door->transform().rotation(), target));
}

engine::Routine BottleMovement::onSelectOpenDoor(Quaternion from, Quaternion to) {
  // Asked again after each wait, so a door destroyed in mid-swing ends the routine.
  engine::Ref<engine::GameObject> door(_door);
  float i = 0;
  door->transform().SetRotation(Quaternion::Lerp(from, to, _selectCurve.Evaluate(0)));
  co_await engine::NextFrame{};
  while (true) {
    // Progress runs from 0 to 1: with _selectTime 0.5 a frame of 0.1 s adds 0.2. A time of zero or
    // less finishes on this step.
    i = _selectTime > 0 ? i + engine::Time::deltaTime() / _selectTime : 1.0f;
    engine::GameObject* d = door.Get();
    if (!d) co_return;
    if (i >= 1) {
      d->transform().SetRotation(to);
      co_return;
    }
    d->transform().SetRotation(Quaternion::Lerp(from, to, _selectCurve.Evaluate(i)));
    co_await engine::NextFrame{};
  }
}

// Three legs of equal time around the rest position: with rest x = 2 and a gap of 0.3 the bottle
// goes to 1.7, then 2.3, then back to 2.
engine::Routine BottleMovement::onWrongSelect() {
  const float legTime = _wrongTime / 3;
  const Vector3 targets[3] = {
      _wrongPositionTo,
      Vector3(_wrongPositionTo.x + 2 * _xWrongGap, _wrongPositionTo.y, _wrongPositionTo.z),
      _defoultPosition,
  };
  for (int leg = 0; leg < 3; ++leg) {
    // Read afresh for each leg, so a shake begun during another sets off from where the bottle is,
    // while the targets stay tied to the rest position.
    const Vector3 start = transform().position();
    const Vector3 target = targets[leg];
    float i = 0;
    while (i < 1) {
      float c = engine::Mathf::Clamp01(_wrongSelectCurve.Evaluate(i));
      transform().SetPosition(start + (target - start) * c);
      co_await engine::NextFrame{};
      i = legTime > 0 ? i + engine::Time::deltaTime() / legTime : 1.0f;
    }
    // The way back stays where its last frame put it; the outer points are hit exactly.
    if (leg < 2) transform().SetPosition(target);
  }
}

}  // namespace velmora
