#pragma once

#include <cstdint>

#include "Geometry.h"

namespace artgen {

// Straight (not premultiplied) colour, channels in 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Rgba() = default;
  constexpr Rgba(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

  // 0xRRGGBB, opaque unless alpha says otherwise.
  static constexpr Rgba Hex(uint32_t rgb, float alpha = 1) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
  }
  static constexpr Rgba Grey(float v, float alpha = 1) { return {v, v, v, alpha}; }

  constexpr Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Multiplies the colour channels; alpha is kept.
  constexpr Rgba Scaled(float f) const { return {r * f, g * f, b * f, a}; }
  constexpr Rgba operator*(const Rgba& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

inline Rgba MixColor(const Rgba& x, const Rgba& y, float t) {
  return {Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
}
// Towards white by t, keeping alpha.
inline Rgba Lighter(const Rgba& c, float t) {
  return MixColor(c, Rgba{1, 1, 1, c.a}, t);
}
// Towards black by t, keeping alpha.
inline Rgba Darker(const Rgba& c, float t) {
  return MixColor(c, Rgba{0, 0, 0, c.a}, t);
}

}  // namespace artgen
