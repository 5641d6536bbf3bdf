#pragma once

#include "Canvas.h"
#include "Color.h"

namespace artgen {

// World sprites are drawn at this many pixels per game unit.
constexpr int kPixelsPerUnit = 64;

// The house look: one dark ink for every outline.
constexpr Rgba kInk = Rgba::Hex(0x2b2233);

// Fills a shape over a dark outline of width w, the way every cartoon part of the game is drawn.
inline void Inked(Canvas& c, const Shape& s, const Paint& p, float w, Rgba ink = kInk) {
  c.Fill(s.Offset(w), ink);
  c.Fill(s, p);
}

inline void Inked(Canvas& c, const Shape& s, Rgba fill, float w, Rgba ink = kInk) {
  Inked(c, s, paint::Solid(fill), w, ink);
}

// Toon paint lit from the top of the shape's bounds.
inline Paint ToonFor(const Shape& s, Rgba base, float rim) {
  const Box& b = s.Bounds();
  return paint::Toon(base, {b.Center().x - b.Size().x * 0.25f, b.min.y},
                     {b.Center().x + b.Size().x * 0.2f, b.max.y}, rim);
}

// A soft white sheen in the upper part of a shape, clipped to it.
inline void Sheen(Canvas& c, const Shape& s, Shape highlight, float opacity) {
  c.Fill(highlight & s, Rgba{1, 1, 1, 1}, {3.0f, opacity, Blend::Over});
}

}  // namespace artgen
