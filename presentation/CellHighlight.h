#pragma once
// Lights the cell the player has picked: a glow round it that breathes while it stays selected, so the
// selection reads at a glance and not only from the door's swing.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace velmora {

class Bottle;

class CellHighlight final : public engine::Component {
 public:
  // Where the glow stands on the cell, and its size; set by the bottle template.
  engine::Vector3 _glowPosition{0, 0, 0};
  engine::Vector2 _glowSize{1, 1};
  float pulsePeriod = 0.9f;  // seconds of one breath
  // The child "Glow", shown only while selected: made the first time the cell is picked.
  engine::GameObject* _glow = nullptr;

  bool IsLit() const;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void MakeGlow();

  engine::Ref<Bottle> bottle_;
  engine::SpriteRenderer* glowSprite_ = nullptr;
  float litFor_ = 0;
};

}  // namespace velmora
