/*
 * Multiplies size by the absolute world scale, so size 1 at scale -2 measures 2.
 */
#include "engine/SpriteRenderer.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {

Vector2 SpriteRenderer::WorldSize() const {
  Vector3 s = transform().lossyScale();
  return {size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

}  // namespace engine
