/*
 * Computes line height from the absolute vertical scale; the defaults give 0.48 units at scale 1.
 */
#include "engine/TextMesh.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {

float TextMesh::LineHeight() const {
  return characterSize * static_cast<float>(fontSize) * 0.1f * std::fabs(transform().lossyScale().y);
}

}  // namespace engine
