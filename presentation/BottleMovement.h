#pragma once
// Door swings and the refusal shake of one bottle. Holds no puzzle state: the bottle and the move
// engine drive it.
#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/StringField.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace velmora {

class BottleMovement final : public engine::Component {
 public:
  engine::GameObject* _door = nullptr;  // its world rotation is what swings
  float _xWrongGap = 0.3f;
  engine::AnimationCurve _selectCurve;
  engine::AnimationCurve _wrongSelectCurve;
  float _selectTime = 1;
  float _wrongTime = 0.5f;
  engine::Quaternion RightOpenQuaternion{0, 0, 0, 1};
  engine::Quaternion LeftOpenQuaternion{0, 0, -1, 0};
  // The refusal is heard as well as seen: this source plays the clip with the shake (either may be unset).
  engine::AudioSource* _refusalAudio = nullptr;
  engine::StringField _refusalClip;

  void Select(bool isRight);
  void Unselect();
  void WrongSelect();

  // The pose captured at start: the closed door and the rest position the shake returns to.
  engine::Quaternion defoultDoorQuaternion() const { return _defoultDoorQuaternion; }
  engine::Vector3 defoultPosition() const { return _defoultPosition; }
  engine::Vector3 wrongPositionTo() const { return _wrongPositionTo; }

 protected:
  void Start() override;

 private:
  void SwingDoorTo(engine::Quaternion target);
  engine::Routine onSelectOpenDoor(engine::Quaternion from, engine::Quaternion to);
  engine::Routine onWrongSelect();

  engine::Quaternion _defoultDoorQuaternion{};
  engine::Vector3 _defoultPosition{};
  engine::Vector3 _wrongPositionTo{};
  engine::RoutineId _doorRoutine{};
  engine::RoutineId _wrongRoutine{};
};

}  // namespace velmora
