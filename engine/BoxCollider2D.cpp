#include "engine/BoxCollider2D.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
  const Transform& t = transform();
  const Vector3 pos = t.position();
  const Vector3 scale = t.lossyScale();
  const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  if (sx == 0 || sy == 0) return false;
  // Into the box's own frame: undo the position, then the turn, then the scale.
  const double rad = -static_cast<double>(t.eulerZ()) * (3.14159265358979323846 / 180.0);
  const double c = std::cos(rad), s = std::sin(rad);
  const double dx = world.x - pos.x, dy = world.y - pos.y;
  const double lx = (dx * c - dy * s) / sx - offset.x;
  const double ly = (dx * s + dy * c) / sy - offset.y;
  constexpr double kEdge = 1e-5;  // points on an edge count, despite rounding
  return std::fabs(lx) <= size.x * 0.5 + kEdge && std::fabs(ly) <= size.y * 0.5 + kEdge;
}

}  // namespace engine
