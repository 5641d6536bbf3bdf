#pragma once
// Lights the cell the player has picked: a glow round it that breathes while it stays selected, so the
// selection reads at a glance and not only from the door's swing.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace velmora {

class Bottle;

class CellHighlight final : public engine::Component {
 public:
  engine::GameObject* _glow = nullptr;  // set by the bottle template; shown only while selected
  float pulsePeriod = 0.9f;             // seconds of one breath

  bool IsLit() const;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<Bottle> bottle_;
  engine::SpriteRenderer* glowSprite_ = nullptr;
  float litFor_ = 0;
};

}  // namespace velmora
