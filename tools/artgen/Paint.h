#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "Color.h"
#include "Geometry.h"

namespace artgen {

// Colour of a shape at local point p, where d is the shape's signed distance there.
using Paint = std::function<Rgba(Vec2 p, float d)>;

namespace paint {

Paint Solid(Rgba c);
// Clamped gradient from c0 at a to c1 at b.
Paint Linear(Vec2 a, Vec2 b, Rgba c0, Rgba c1);
// Gradient through stops (t in 0..1 along a -> b, ascending).
Paint LinearStops(Vec2 a, Vec2 b, std::vector<std::pair<float, Rgba>> stops);
Paint Radial(Vec2 c, float r, Rgba inner, Rgba outer);
// The house cartoon shading: lit from the top left, darker towards the bottom, and a soft darker rim
// of width `rim` just inside the edge.
Paint Toon(Rgba base, Vec2 top, Vec2 bottom, float rim);
// Brightness varied by noise of the given feature size.
Paint Grain(Paint inner, float size, float amount, unsigned seed);

}  // namespace paint

}  // namespace artgen
