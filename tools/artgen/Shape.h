#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"

namespace artgen {

// A region given by its signed distance (negative inside) plus bounds that hold every inside point.
// Combinations keep the distance a lower bound outside, which is what coverage and tile skipping need.
class Shape {
 public:
  using DistanceFn = std::function<float(Vec2)>;

  Shape() = default;
  Shape(DistanceFn fn, Box bounds) : fn_(std::move(fn)), bounds_(bounds) {}

  float Distance(Vec2 p) const { return fn_ ? fn_(p) : 1e30f; }
  // Lower bound of the distance: how far p is outside the bounds (0 inside them).
  float BoundsDistance(Vec2 p) const;
  const Box& Bounds() const { return bounds_; }

  static Shape Circle(Vec2 c, float r);
  static Shape Ellipse(Vec2 c, float rx, float ry);
  // Rectangle with rounded corners; `half` is half the size.
  static Shape RoundRect(Vec2 c, Vec2 half, float radius);
  static Shape Rect(Vec2 min, Vec2 max) { return RoundRect((min + max) * 0.5f, (max - min) * 0.5f, 0); }
  // Segment from a to b with round caps.
  static Shape Capsule(Vec2 a, Vec2 b, float r);
  // Capsule whose radius runs from ra at a to rb at b.
  static Shape Tapered(Vec2 a, Vec2 b, float ra, float rb);
  static Shape Polygon(std::vector<Vec2> points);
  // Open polyline with round joins, `r` is half the stroke width.
  static Shape Stroke(std::vector<Vec2> points, float r);
  static Shape Ring(Vec2 c, float r, float halfWidth);
  // Arc of a circle between two angles (radians, clockwise on screen), stroked with round caps.
  static Shape Arc(Vec2 c, float r, float from, float to, float halfWidth);
  static Shape Star(Vec2 c, int points, float outer, float inner, float rotation);
  // Horizontal bands of `width` every `period` along y (unbounded: intersect it with something).
  static Shape StripesY(float period, float width, float phase);
  // Half-plane of points p with dot(p - origin, normal) <= 0.
  static Shape HalfPlane(Vec2 origin, Vec2 normal);

  // Union of many parts; parts far from a point are skipped by their bounds, so big unions stay cheap.
  static Shape Union(std::vector<Shape> parts);
  Shape operator|(const Shape& o) const;  // union
  Shape operator&(const Shape& o) const;  // intersection
  Shape operator-(const Shape& o) const;  // difference
  // Union with a rounded blend of radius k where the two meet.
  Shape SmoothUnion(const Shape& o, float k) const;
  // Grows the shape by r (shrinks for negative r); corners become round.
  Shape Offset(float r) const;
  // The band |d| <= halfWidth around the outline.
  Shape Outline(float halfWidth) const;
  Shape Translated(Vec2 t) const;
  Shape Rotated(float angle, Vec2 pivot) const;
  Shape Scaled(float s, Vec2 pivot) const;
  // Mirror image across the vertical line x = axisX.
  Shape MirroredX(float axisX) const;
  // The same shape with its distance sampled once on a grid of `cell`-sized steps over its bounds
  // grown by `margin`, and read back bilinearly: for complex shapes filled many times over.
  Shape Baked(float cell, float margin) const;

 private:
  DistanceFn fn_;
  Box bounds_;
  std::shared_ptr<const std::vector<Shape>> parts_;  // set on unions, so chains of | flatten
};

// Point lists for building polygons and strokes from curves.
std::vector<Vec2> QuadPoints(Vec2 p0, Vec2 p1, Vec2 p2, int segments);
std::vector<Vec2> CubicPoints(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int segments);
std::vector<Vec2> ArcPoints(Vec2 c, float rx, float ry, float from, float to, int segments);
// Appends `more` to `into`, dropping the first point of `more` when it repeats the last of `into`.
void AppendPoints(std::vector<Vec2>& into, const std::vector<Vec2>& more);

}  // namespace artgen
