/*
 * Gives the art code its float vector, angle, interpolation and bounding-box helpers. These are
 * pure inline functions that keep no state, so they can be called in any order. Boxes combine by
 * merging corners, and the default empty box works as the neutral start for such merging.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace artgen {

constexpr float kPi = 3.14159265358979f;

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x, float y) : x(x), y(y) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float f) const { return {x * f, y * f}; }
  constexpr Vec2 operator/(float f) const { return {x / f, y / f}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
};

inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
// A vector shorter than 1e-9 gives the zero vector rather than dividing by almost nothing, so
// callers can't count on unit length.
inline Vec2 Normalize(Vec2 v) {
  float l = Length(v);
  return l > 1e-9f ? v / l : Vec2{0, 0};
}
// Rotation by `angle` radians; with y pointing down a positive angle turns clockwise on screen.
inline Vec2 Rotate(Vec2 v, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// With y pointing down, angle 0 is right, kPi / 2 is down and -kPi / 2 is up.
inline Vec2 Polar(float angle, float radius) {
  return {std::cos(angle) * radius, std::sin(angle) * radius};
}

inline float Clamp(float v, float lo, float hi) {
  return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
inline float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}
// The edges must differ, as their distance is the divisor. SmoothStep(0, 8, 2) has t = 0.25 and
// returns 0.15625.
inline float SmoothStep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Axis-aligned bounds; an empty box has min > max.
struct Box {
  Vec2 min{1e30f, 1e30f};
  Vec2 max{-1e30f, -1e30f};

  static Box Of(Vec2 a, Vec2 b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  }
  static Box Around(Vec2 c, Vec2 half) { return {c - half, c + half}; }
  static Box Infinite() { return {{-1e30f, -1e30f}, {1e30f, 1e30f}}; }

  bool Empty() const { return min.x > max.x || min.y > max.y; }
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // An empty box stays empty, since moving its corners apart could turn it into a real one.
  Box Grown(float r) const { return Empty() ? *this : Box{min - Vec2{r, r}, max + Vec2{r, r}}; }
  Box Including(Vec2 p) const {
    return {{std::min(min.x, p.x), std::min(min.y, p.y)}, {std::max(max.x, p.x), std::max(max.y, p.y)}};
  }
  Box United(const Box& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return Including(o.min).Including(o.max);
  }
  // Boxes that don't touch come out with min > max, which Empty() reports.
  Box Intersected(const Box& o) const {
    return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
            {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  }
};

}  // namespace artgen
