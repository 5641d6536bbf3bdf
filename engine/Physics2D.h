#pragma once
// Point queries against the 2D colliders of a scene.
#include <vector>

#include "engine/Math.h"

namespace engine {

class BoxCollider2D;
class Scene;

class Physics2D {
 public:
  // The active, enabled collider containing the point; of several the one created last (topmost).
  static BoxCollider2D* OverlapPoint(Scene& scene, Vector2 world);
  // All of them, in creation order.
  static std::vector<BoxCollider2D*> OverlapPointAll(Scene& scene, Vector2 world);
};

}  // namespace engine
