#pragma once
// The look of the closing effect: the hammer strikes the lock twice while a burst flares, then both
// clear away so the completed cell shows its prisoners behind the race's gate.
#include "engine/Component.h"

namespace engine {
class SpriteRenderer;
}

namespace velmora {

class FillEffectAnimation : public engine::Component {
 public:
  engine::GameObject* hammer = nullptr;     // set by the scene assembly
  engine::SpriteRenderer* burst = nullptr;  // set by the scene assembly
  float strikeTime = 1.75f;                 // the second blow lands with the second sound
  float settleTime = 0.35f;

 protected:
  void OnEnable() override;

 private:
  engine::Routine Animate();
};

}  // namespace velmora
