#pragma once
// Walks prisoners' drawing objects along flight paths, leg by leg, and reports each landing once.
// One component can carry several flights at once, each on its own drawing object.
#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Function.h"
#include "engine/List.h"
#include "engine/Math.h"
#include "engine/Owned.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace velmora {

class ElementsMovement final : public engine::Component {
 public:
  engine::AnimationCurve _startMoveCurve;
  engine::AnimationCurve _middlePointMoveCurve;
  engine::AnimationCurve _lastPointMoveCurve;
  float _moveTime = 1;  // per leg, whatever its length

  // The callback runs once: at the landing, or at once when a later flight of the same drawing object
  // takes it over. A drawing object destroyed on the way ends its flight without a callback.
  void MoveTo(engine::GameObject* drawElement, engine::List<engine::Vector3> points,
              engine::Function<void()> callback);

  // Whether a flight currently moves this drawing object.
  static bool IsFlying(const engine::GameObject* drawElement);

  struct Flight;

 private:
  engine::Routine moveTo(engine::Owned<Flight> flight);
  const engine::AnimationCurve& CurveForLeg(size_t k, size_t count) const;
};

}  // namespace velmora
