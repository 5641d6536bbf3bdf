/*
 * Makes the colour functions that fills evaluate per point. Each factory captures its settings by
 * value, so a paint outlives the call that made it; Grain wraps another paint.
 */
#include "Paint.h"

#include "Noise.h"

namespace artgen::paint {

Paint Solid(Rgba c) {
  return [c](Vec2, float) { return c; };
}

Paint Linear(Vec2 a, Vec2 b, Rgba c0, Rgba c1) {
  Vec2 ab = b - a;
  float len2 = std::max(Dot(ab, ab), 1e-9f);
  return [a, ab, len2, c0, c1](Vec2 p, float) { return MixColor(c0, c1, Clamp01(Dot(p - a, ab) / len2)); };
}

Paint LinearStops(Vec2 a, Vec2 b, std::vector<std::pair<float, Rgba>> stops) {
  Vec2 ab = b - a;
  // The floor keeps the division finite when a and b coincide.
  float len2 = std::max(Dot(ab, ab), 1e-9f);
  return [a, ab, len2, stops](Vec2 p, float) {
    float t = Clamp01(Dot(p - a, ab) / len2);
    // Needs at least one stop.
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
      if (t <= stops[i].first) {
        float span = stops[i].first - stops[i - 1].first;
        // Two stops at the same t make a hard step instead of a division by zero.
        return MixColor(stops[i - 1].second, stops[i].second,
                        span > 0 ? (t - stops[i - 1].first) / span : 1.0f);
      }
    }
    return stops.back().second;
  };
}

Paint Radial(Vec2 c, float r, Rgba inner, Rgba outer) {
  return [c, r, inner, outer](Vec2 p, float) { return MixColor(inner, outer, Clamp01(Length(p - c) / r)); };
}

Paint Toon(Rgba base, Vec2 top, Vec2 bottom, float rim) {
  Rgba lit = Lighter(base, 0.16f);
  Rgba shade = Darker(base, 0.14f);
  Vec2 ab = bottom - top;
  float len2 = std::max(Dot(ab, ab), 1e-9f);
  return [=](Vec2 p, float d) {
    float t = Clamp01(Dot(p - top, ab) / len2);
    Rgba c = t < 0.45f ? MixColor(lit, base, t / 0.45f) : MixColor(base, shade, (t - 0.45f) / 0.55f);
    // d is negative inside, so -d is the depth: darkest at the edge, unchanged from `rim` inwards.
    if (rim > 0) c = MixColor(Darker(c, 0.16f), c, SmoothStep(0.0f, rim, -d));
    return c;
  };
}

Paint Grain(Paint inner, float size, float amount, unsigned seed) {
  return [inner, size, amount, seed](Vec2 p, float d) {
    Rgba c = inner(p, d);
    float n = Fbm(p / size, 3, seed) - 0.5f;
    // Noise is centred on zero, so an amount of 0.1 scales brightness between 0.9 and 1.1.
    float f = 1.0f + n * 2.0f * amount;
    return Rgba{Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a};
  };
}

}  // namespace artgen::paint
