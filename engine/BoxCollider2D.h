#pragma once
// A world-space box for picking, centred on the object plus offset, turned and scaled with it.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class BoxCollider2D : public Component {
 public:
  Vector2 size{1, 1};
  Vector2 offset{0, 0};

  // Uses the object's world position, z rotation and lossy scale; edges included.
  bool OverlapPoint(Vector2 world) const;
};

}  // namespace engine
