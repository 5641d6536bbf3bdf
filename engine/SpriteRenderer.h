#pragma once
// A world-space sprite. Drawn when enabled and its object is active; size is the world size at scale 1.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SpriteName.h"
#include "engine/StringField.h"

namespace engine {

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Component {
 public:
  SpriteRenderer() : Component(DrawRole::Sprite) {}
  StringField sprite;
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;
  Vector2 size{1, 1};
  bool flipX = false;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  // World size: size times the object's lossy scale.
  Vector2 WorldSize() const;

  // The interned form of `sprite`, kept for the draw list.
  mutable SpriteName drawName_;
};

}  // namespace engine
