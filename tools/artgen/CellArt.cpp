/*
 * Paints a prison cell, its barred door and the glow round a selected cell, with five material
 * themes picked by number for the first two. DrawCell works from back to front: an ink silhouette,
 * the back wall with its pattern, light and shadow, one frame painter chosen by theme, then the
 * lip, rim and hinge posts. Later fills hide what earlier ones spill past their edges, so the
 * order matters. Outer and Inner fix the geometry that the wall and the frame painters share.
 * Variation comes from hashes and noise on fixed seeds, with no state kept between calls.
 */
#include "CellArt.h"

#include "Noise.h"
#include "Style.h"

namespace artgen {

namespace {

constexpr float kW = kCellWidth, kH = kCellHeight;
constexpr float kSide = 30;    // frame width along the long sides
constexpr float kBottom = 34;  // the closed outer end
constexpr float kTop = 14;     // threshold at the door end
constexpr float kLine = 4.0f;  // outline width of the cell

// ThemeOf fills these fields by position and all five have the same type, so reordering them
// without reordering its rows swaps colours with no error. The back wall is shaded from floor, and
// light is mostly laid on additively.
struct Theme {
  Rgba frame, frameDark, floor, floorLine, light;
};

Theme ThemeOf(int t) {
  switch (t) {
    case 1:
      return {Rgba::Hex(0x9a5a36), Rgba::Hex(0x5e3520), Rgba::Hex(0x2e2522), Rgba::Hex(0x3c302b),
              Rgba::Hex(0xffb070)};
    case 2:
      return {Rgba::Hex(0x9c6a3e), Rgba::Hex(0x5f3d22), Rgba::Hex(0x33241a), Rgba::Hex(0x25190f),
              Rgba::Hex(0xffd08a)};
    case 3:
      return {Rgba::Hex(0x9aa7b6), Rgba::Hex(0x5b6879), Rgba::Hex(0x1f2834), Rgba::Hex(0x2c3848),
              Rgba::Hex(0x9ee8ff)};
    case 4:
      return {Rgba::Hex(0x8c5ad6), Rgba::Hex(0x4d2a8a), Rgba::Hex(0x1d1233), Rgba::Hex(0x3a2466),
              Rgba::Hex(0xa8ffd8)};
    default:
      return {Rgba::Hex(0x9aa0a8), Rgba::Hex(0x5d636d), Rgba::Hex(0x2a2d36), Rgba::Hex(0x353944),
              Rgba::Hex(0xffe0a0)};
  }
}

// Spans 4 to 329 across and 4 to 1116 down. The inset of kLine leaves room for the ink, which
// DrawCell grows by the same kLine so that it ends at the canvas edge.
Shape Outer() {
  return Shape::RoundRect({kW / 2, kH / 2}, {kW / 2 - kLine, kH / 2 - kLine}, 22);
}
Shape Inner() {
  return Shape::RoundRect({kW / 2, (kTop + kH - kBottom) / 2}, {kW / 2 - kSide, (kH - kBottom - kTop) / 2},
                          14);
}
Shape FrameShape() {
  return Outer() - Inner();
}

// Blocks laid along the frame: rows across the bottom and top ends, columns up the sides.
void StoneBlocks(Canvas& c, const Theme& th, uint32_t seed, float blockLen) {
  Shape frame = FrameShape();
  Rgba mortar = Darker(th.frameDark, 0.25f);
  c.Fill(frame, mortar);
  auto block = [&](Box b, int id) {
    // Taking 2 off the half size leaves a 4 pixel mortar joint between neighbours. Clipping to the
    // frame shrunk by 2 keeps mortar visible along the frame's own edges and trims the corner
    // blocks to its curve.
    Shape s = Shape::RoundRect(b.Center(), b.Size() * 0.5f - Vec2{2, 2}, 5) & frame.Offset(-2);
    float v = Hash01(id, 3, seed);
    Rgba base = MixColor(th.frame, Lighter(th.frame, 0.12f), v);
    base = MixColor(base, Darker(th.frame, 0.12f), Hash01(id, 9, seed) * 0.6f);
    c.Fill(s, paint::Grain(ToonFor(s, base, 5), 9, 0.08f, seed + id));
    // Bevel: light top-left, dark bottom-right.
    c.Fill(s - s.Translated({3, 3}), Rgba{1, 1, 1, 0.18f});
    c.Fill(s - s.Translated({-3, -3}), Rgba{0, 0, 0, 0.2f});
  };
  int id = 0;
  for (int side = 0; side < 2; ++side) {
    float x0 = side == 0 ? 0 : kW - kSide;
    float y = 0;
    int k = side;
    while (y < kH) {
      // With a blockLen of 64, a hash of 0.5 gives 64 * 1.05 = 67.2 pixels. y advances by the full
      // length while the box is cut at kH, so the last block ends at the bottom and the loop
      // stops.
      float len = blockLen * (0.8f + 0.5f * Hash01(k++, side, seed));
      block(Box{{x0, y}, {x0 + kSide, std::min(kH, y + len)}}, id++);
      y += len;
    }
  }
  // The row starts 4 pixels inside the left column's box. The column's block ends at 30 - 2 = 28
  // and the row's first one begins at 26 + 2 = 28, so the two insets cancel and they meet.
  for (float x = kSide - 4; x < kW - kSide + 4;) {
    float len = 58 * (0.8f + 0.4f * Hash01(id, 7, seed));
    block(Box{{x, kH - kBottom}, {std::min(kW - kSide + 4, x + len), kH}}, id++);
    x += len;
  }
  block(Box{{kSide - 4, 0}, {kW - kSide + 4, kTop + 2}}, id++);
}

void Rivet(Canvas& c, Vec2 p, float r, Rgba base) {
  c.Fill(Shape::Circle(p + Vec2{0.8f, 1.2f}, r), Rgba{0, 0, 0, 0.35f}, {2.0f});
  c.Fill(Shape::Circle(p, r),
         paint::Radial(p - Vec2{r * 0.4f, r * 0.4f}, r * 1.6f, Lighter(base, 0.5f), Darker(base, 0.3f)));
}

void MetalFrame(Canvas& c, const Theme& th, bool rusty, uint32_t seed) {
  Shape frame = FrameShape();
  Paint metal = paint::LinearStops({0, 0}, {kW, 0},
                                   {{0, th.frameDark},
                                    {0.04f, Lighter(th.frame, 0.15f)},
                                    {0.09f, th.frame},
                                    {0.91f, th.frame},
                                    {0.96f, Lighter(th.frame, 0.1f)},
                                    {1, th.frameDark}});
  c.Fill(frame, paint::Grain(metal, rusty ? 14.0f : 30.0f, rusty ? 0.16f : 0.04f, seed));
  if (rusty) {
    // Rust blooms.
    Shape blooms =
        Shape([seed](Vec2 p) { return (0.56f - Fbm(p / 38.0f, 3, seed + 5)) * 40.0f; }, Box::Infinite());
    // A shape's function is negative inside, so blooms lie where the noise exceeds 0.56: noise of
    // 0.66 gives -0.1 * 40 = -4. The factor stretches noise values to something like pixel
    // distances, which gives the feather a slope to soften. The pits work the same way at a finer
    // scale.
    c.Fill(frame & blooms, Rgba::Hex(0xc8742e, 0.55f), {8.0f});
    Shape pits =
        Shape([seed](Vec2 p) { return (0.62f - Fbm(p / 9.0f, 2, seed + 9)) * 12.0f; }, Box::Infinite());
    c.Fill(frame & pits, Rgba::Hex(0x4a2614, 0.5f), {2.0f});
  }
  // Plate seams across the sides, rivets along them.
  for (float y = 96; y < kH - kBottom - 20; y += 128) {
    for (float x0 : {0.0f, kW - kSide}) {
      c.Fill(Shape::Rect({x0 + 2, y - 1.5f}, {x0 + kSide - 2, y + 1.5f}),
             Darker(th.frameDark, 0.3f).WithAlpha(0.8f));
      c.Fill(Shape::Rect({x0 + 2, y + 1.5f}, {x0 + kSide - 2, y + 3}), Rgba{1, 1, 1, 0.15f});
    }
  }
  Rgba rivet = rusty ? Rgba::Hex(0x8a5030) : th.frame;
  // Rivets step by 64 and seams by 128, so every second rivet sits 8 below a seam, as 104 does
  // below 96. Changing one step alone lets rivets drift onto the seams.
  for (float y = 40; y < kH - 40; y += 64) {
    Rivet(c, {kSide / 2, y}, 4.5f, rivet);
    Rivet(c, {kW - kSide / 2, y}, 4.5f, rivet);
  }
  for (float x = 60; x < kW - 50; x += 58) Rivet(c, {x, kH - kBottom / 2}, 4.5f, rivet);
  if (!rusty) {
    // Hazard stripes on the closed end.
    Shape band = Shape::Rect({kSide + 8, kH - kBottom + 8}, {kW - kSide - 8, kH - 9});
    Shape diag = Shape(
        [](Vec2 p) {
          // u measures pixels across the stripes and m is its place in a 22 pixel period, kept
          // non-negative by floor. The result is negative for m between 5.5 and 16.5, which makes
          // dark and yellow equally wide: u = 30 gives m = 8 and -2.5, dark, while u = 40 gives m
          // = 18 and 1.5, yellow.
          float u = (p.x + p.y) / 1.4142f;
          float m = u - 22 * std::floor(u / 22);
          return std::abs(m - 11) - 5.5f;
        },
        Box::Infinite());
    c.Fill(band.Offset(2.5f), Darker(th.frameDark, 0.4f));
    c.Fill(band, Rgba::Hex(0xf2c230));
    c.Fill(band & diag, Rgba::Hex(0x2a2a30));
  }
}

void WoodFrame(Canvas& c, const Theme& th, uint32_t seed) {
  Shape frame = FrameShape();
  c.Fill(frame, Darker(th.frameDark, 0.3f));
  // Planks run along each side; grain is stretched noise.
  auto plank = [&](Box b, bool vertical, int id) {
    Shape s = Shape::RoundRect(b.Center(), b.Size() * 0.5f - Vec2{1.5f, 1.5f}, 4) & frame.Offset(-1.5f);
    Rgba base = MixColor(th.frame, Darker(th.frame, 0.15f), Hash01(id, 1, seed));
    Paint grain = [base, vertical, id, seed](Vec2 p, float d) {
      // Dividing by 3 across and 60 along stretches the noise 20 times lengthways, and the sine
      // turns its smooth slopes into repeated rings. The id offset moves each plank to another
      // part of the noise, so neighbours do not share a grain. Further down, d is negative inside,
      // so -d fades the dark edge out over 5 pixels.
      Vec2 q = vertical ? Vec2{p.x / 3.0f, p.y / 60.0f} : Vec2{p.x / 60.0f, p.y / 3.0f};
      float n = Fbm(q + Vec2{id * 7.3f, 0}, 3, seed);
      float ring = 0.5f + 0.5f * std::sin(n * 18.0f);
      Rgba c = MixColor(Darker(base, 0.12f), Lighter(base, 0.06f), ring);
      return MixColor(Darker(c, 0.2f), c, SmoothStep(0.0f, 5.0f, -d));
    };
    c.Fill(s, grain);
    c.Fill(s - s.Translated({0, 2.5f}), Rgba{1, 1, 1, 0.16f});
  };
  int id = 0;
  for (float x0 : {0.0f, kW - kSide}) {
    float y = 0;
    while (y < kH) {
      float len = 200 + 120 * Hash01(id, 2, seed);
      plank(Box{{x0, y}, {x0 + kSide, std::min(kH, y + len)}}, true, id++);
      y += len;
    }
  }
  plank(Box{{kSide - 2, kH - kBottom}, {kW - kSide + 2, kH}}, false, id++);
  plank(Box{{kSide - 2, 0}, {kW - kSide + 2, kTop + 2}}, false, id++);
  // Nails and brass corner plates.
  for (float y = 30; y < kH - 20; y += 90) {
    Rivet(c, {kSide / 2, y}, 3.0f, Rgba::Hex(0x6a6a70));
    Rivet(c, {kW - kSide / 2, y}, 3.0f, Rgba::Hex(0x6a6a70));
  }
  Rgba brass = Rgba::Hex(0xd9a441);
  for (Vec2 corner : {Vec2{0, kH}, Vec2{kW, kH}}) {
    Shape plate = Shape::Circle(corner + Vec2{corner.x > 0 ? -14.0f : 14.0f, -14}, 30) & Outer();
    c.Fill(plate.Offset(2), Darker(brass, 0.5f));
    c.Fill(plate, ToonFor(plate, brass, 4));
    Rivet(c, corner + Vec2{corner.x > 0 ? -18.0f : 18.0f, -18}, 3.5f, brass);
  }
}

void GlassFrame(Canvas& c, const Theme& th, uint32_t seed) {
  Shape frame = FrameShape();
  c.Fill(frame, paint::LinearStops({0, 0}, {kW, 0},
                                   {{0, th.frameDark},
                                    {0.05f, Lighter(th.frame, 0.25f)},
                                    {0.1f, th.frame},
                                    {0.9f, th.frame},
                                    {0.95f, Lighter(th.frame, 0.2f)},
                                    {1, th.frameDark}}));
  // Glass sheen: long soft highlights along the sides.
  c.Fill(Shape::Capsule({9, 30}, {9, kH - 40}, 3) & frame, Rgba{1, 1, 1, 0.45f}, {3.0f});
  // Not a mirror image of the left highlight: each sits left of the middle of its own side, at 9
  // within 4 to 30 and at 312 within 303 to 329, so both sides seem lit from the left.
  c.Fill(Shape::Capsule({kW - 21, 30}, {kW - 21, kH - 40}, 2) & frame, Rgba{1, 1, 1, 0.25f}, {3.0f});
  // Glowing nodes set into the glass.
  Rgba glow = th.light;
  for (float y = 70; y < kH - 60; y += 110) {
    for (float x : {kSide / 2, kW - kSide / 2}) {
      c.Fill(Shape::Circle({x, y}, 5), glow.WithAlpha(0.6f), {16.0f, 1, Blend::Add});
      c.Fill(Shape::Circle({x, y}, 5.5f), Darker(th.frameDark, 0.3f));
      c.Fill(Shape::Circle({x, y}, 4), glow);
    }
  }
  Shape nodes = Shape([seed](Vec2 p) { return (0.6f - Fbm(p / 24.0f, 3, seed)) * 30.0f; }, Box::Infinite());
  c.Fill(frame & nodes, Rgba{1, 1, 1, 0.08f}, {10.0f});
}

// Pattern of the back wall, faint so prisoners read over it.
void FloorPattern(Canvas& c, int theme, const Theme& th, const Shape& inner) {
  Rgba line = th.floorLine;
  // The default here is the hexagon wall of theme 4, while in ThemeOf, DoorOf and DrawCell the
  // default is theme 0. A new theme needs its own case in all four.
  switch (theme) {
    case 0: {
      // Large flagstones.
      Shape joints = Shape(
          [](Vec2 p) {
            // Odd rows shift by 58, about half a stone, to break the upright joints. The value is
            // the distance to the nearest stone edge less 1.6, so joints are 3.2 wide. At (10,
            // 100) the row is 1, mx is 68 and my is 24, which gives 24 - 1.6 = 22.4, well inside a
            // stone.
            float row = std::floor(p.y / 76);
            float shift = (static_cast<int>(row) & 1) ? 58.0f : 0.0f;
            float mx = p.x + shift - 117 * std::floor((p.x + shift) / 117);
            float my = p.y - 76 * row;
            return std::min(std::min(mx, 117 - mx), std::min(my, 76 - my)) - 1.6f;
          },
          Box::Infinite());
      c.Fill(inner & joints, Darker(line, 0.45f));
      break;
    }
    case 1: {
      // Riveted plates.
      for (float y = kTop + 130; y < kH - kBottom; y += 130) {
        c.Fill(Shape::Rect({0, y - 1.5f}, {kW, y + 1.5f}) & inner, Darker(line, 0.4f));
        // These rivets are not clipped to inner. The last in a row, at x = 302, reaches 304.5, and
        // the frame painted afterwards covers the part beyond 303.
        for (float x = kSide + 16; x < kW - kSide; x += 32) Rivet(c, {x, y + 9}, 2.5f, line);
      }
      break;
    }
    case 2: {
      // Planks lengthways with gaps.
      for (float x = kSide + 39; x < kW - kSide; x += 39) {
        c.Fill(Shape::Rect({x - 1.5f, 0}, {x + 1.5f, kH}) & inner, Darker(line, 0.4f));
      }
      Shape grain = Shape(
          [](Vec2 p) {
            return (0.55f - Fbm({p.x / 4.0f, p.y / 70.0f}, 3, 41)) * 8.0f;
          },
          Box::Infinite());
      c.Fill(inner & grain, Rgba{0, 0, 0, 0.25f}, {3.0f});
      break;
    }
    case 3: {
      // Panel grid.
      for (float y = kTop + 108; y < kH - kBottom; y += 108)
        c.Fill(Shape::Rect({0, y - 1}, {kW, y + 1}) & inner, line);
      c.Fill(Shape::Rect({kW / 2 - 1, 0}, {kW / 2 + 1, kH}) & inner, line);
      // Light strips along the sides.
      for (float x : {kSide + 8, kW - kSide - 8}) {
        Shape strip = Shape::Capsule({x, kTop + 40}, {x, kH - kBottom - 40}, 1.5f);
        c.Fill(strip, th.light.WithAlpha(0.25f), {10.0f, 1, Blend::Add});
        c.Fill(strip, th.light.WithAlpha(0.5f));
      }
      break;
    }
    default: {
      // Hexagon cells, faintly lit.
      Shape hex = Shape(
          [](Vec2 p) {
            const float s = 34;
            Vec2 r{1.0f, 1.7320508f};
            Vec2 h = r * 0.5f * s;
            auto mod = [](Vec2 a, Vec2 m) {
              return Vec2{a.x - m.x * std::floor(a.x / m.x), a.y - m.y * std::floor(a.y / m.y)};
            };
            // Hexagon centres form two interleaved rectangular grids, the second shifted by h. a
            // and b are the offsets from the nearest centre in each, and the shorter one names the
            // cell. Folding it into one quadrant leaves two side directions to test. edge is 0 at
            // the centre and 17 on a side, so the result runs from 15.8 down to -1.2 and the line
            // is 2.4 wide, half of it in each neighbour.
            Vec2 a = mod(p, r * s) - h;
            Vec2 b = mod(p - h, r * s) - h;
            Vec2 g = Dot(a, a) < Dot(b, b) ? a : b;
            Vec2 q{std::abs(g.x), std::abs(g.y)};
            float edge = std::max(Dot(q, Normalize({1, 1.7320508f})), q.x);
            return std::abs(edge - s * 0.5f) - 1.2f;
          },
          Box::Infinite());
      c.Fill(inner & hex, th.floorLine.WithAlpha(0.9f));
      c.Fill(inner & hex, th.light.WithAlpha(0.06f), {6.0f, 1, Blend::Add});
      break;
    }
  }
}

// Common door anatomy: two rails, bars between, a hinge at the left and a lock at the right.
struct DoorStyle {
  Rgba metal;
  bool woodRails;
  bool energy;
  Rgba glow;
  Rgba lock;
};

DoorStyle DoorOf(int t) {
  switch (t) {
    case 1:
      return {Rgba::Hex(0x8c4f30), false, false, {}, Rgba::Hex(0x7a4a2a)};
    case 2:
      return {Rgba::Hex(0x4a4a52), true, false, {}, Rgba::Hex(0xd9a441)};
    case 3:
      return {Rgba::Hex(0xa8b4c2), false, false, {}, Rgba::Hex(0xf2c230)};
    case 4:
      return {Rgba::Hex(0x6a44b0), false, true, Rgba::Hex(0x9affd6), Rgba::Hex(0xb58cff)};
    default:
      return {Rgba::Hex(0x4c525e), false, false, {}, Rgba::Hex(0xd9a441)};
  }
}

// Round bar lit from above-left: bright stripe off centre, dark edges.
Paint BarPaint(Vec2 a, Vec2 b, float halfWidth, Rgba base) {
  Vec2 n = Normalize(Vec2{-(b - a).y, (b - a).x});
  if (n.x + n.y > 0) n = -n;
  return [a, n, halfWidth, base](Vec2 p, float) {
    float t = Clamp(Dot(p - a, n) / halfWidth, -1.0f, 1.0f);  // -1 at the lit edge
    // The peak is off the axis, at t = -0.35, where light is 1. At t = -1 it is 1 - 0.4225 =
    // 0.5775, and at t = 1 it is 1 - 1.8225, which Clamp01 raises to 0, the darkest tone.
    float light = 1.0f - (t + 0.35f) * (t + 0.35f);
    return MixColor(Darker(base, 0.35f), Lighter(base, 0.35f), Clamp01(light));
  };
}

}  // namespace

void DrawCell(Canvas& c, int theme) {
  Theme th = ThemeOf(theme);
  uint32_t seed = 100 + static_cast<uint32_t>(theme);
  Shape outer = Outer(), inner = Inner();
  c.Fill(outer.Offset(kLine), kInk);

  // Back wall, lit from the door end.
  c.Fill(inner, paint::LinearStops(
                    {0, kTop}, {0, kH - kBottom},
                    {{0, Lighter(th.floor, 0.12f)}, {0.35f, th.floor}, {1, Darker(th.floor, 0.25f)}}));
  FloorPattern(c, theme, th, inner);
  c.Fill(Shape::Ellipse({kW / 2, kTop}, kW * 0.55f, 240) & inner, th.light.WithAlpha(0.16f),
         {120.0f, 1, Blend::Add});
  // Shadow the frame casts on the wall.
  c.Fill(inner - inner.Offset(-22), Rgba{0, 0, 0, 0.45f}, {26.0f});

  switch (theme) {
    case 1:
      MetalFrame(c, th, true, seed);
      break;
    case 2:
      WoodFrame(c, th, seed);
      break;
    case 3:
      MetalFrame(c, th, false, seed);
      break;
    case 4:
      GlassFrame(c, th, seed);
      break;
    default:
      StoneBlocks(c, th, seed, 64);
      break;
  }
  // Inner lip and outer rim.
  c.Fill(inner.Outline(2.0f), kInk.WithAlpha(0.9f));
  c.Fill(outer - outer.Offset(-3), Rgba{1, 1, 1, 0.12f});
  // Hinge blocks flank the opening where the door sits.
  float doorY = kCellDoorFromTop * kPixelsPerUnit;
  // At 64 pixels a unit (1120 pixels for 17.5 units) doorY is 44.8. Each post is 34 wide on a 30
  // pixel side, so it overlaps the opening by 2 and must come after the frame and the lip.
  for (float x : {kSide / 2, kW - kSide / 2}) {
    Shape post = Shape::RoundRect({x, doorY}, {kSide / 2 + 2, 30}, 6);
    Rgba tone = theme == 2 ? Rgba::Hex(0xd9a441) : Darker(th.frame, 0.05f);
    c.Fill(post.Offset(3), kInk);
    c.Fill(post, ToonFor(post, tone, 5));
    Rivet(c, {x, doorY - 16}, 3.5f, tone);
    Rivet(c, {x, doorY + 16}, 3.5f, tone);
  }
}

void DrawDoor(Canvas& c, int theme) {
  DoorStyle ds = DoorOf(theme);
  const float w = kDoorWidth, h = kDoorHeight, cy = h / 2;
  const float railR = 7;
  const Vec2 hinge{15, cy};
  // Bars across the rails.
  for (float x = 44; x < w - 40; x += 27) {
    Vec2 a{x, 10}, b{x, h - 10};
    Shape bar = Shape::Capsule(a, b, 5.5f);
    if (ds.energy) {
      c.Fill(bar, ds.glow.WithAlpha(0.5f), {14.0f, 1, Blend::Add});
      c.Fill(Shape::Capsule(a, b, 3.5f), ds.glow);
      c.Fill(Shape::Capsule(a, b, 1.5f), Rgba{1, 1, 1, 0.9f});
    } else {
      c.Fill(bar.Offset(3), kInk);
      c.Fill(bar, BarPaint(a, b, 5.5f, ds.metal));
    }
  }
  // Rails.
  for (float y : {14.0f, h - 14}) {
    // Runs from x = 16 to 325. The left end is hidden by the knuckle, which reaches x = 26, so the
    // knuckle has to be painted after both rails.
    Shape rail = Shape::RoundRect({w / 2 + 4, y}, {w / 2 - 12, railR}, railR);
    c.Fill(rail.Offset(3), kInk);
    if (ds.woodRails) {
      Rgba wood = Rgba::Hex(0x8a5a32);
      c.Fill(rail, paint::Grain(
                       paint::Linear({0, y - railR}, {0, y + railR}, Lighter(wood, 0.2f), Darker(wood, 0.2f)),
                       6, 0.12f, 7));
      for (float x = 70; x < w - 20; x += 80) {
        c.Fill(Shape::Rect({x - 4, y - railR}, {x + 4, y + railR}), Rgba::Hex(0x3a3a40));
        Rivet(c, {x, y}, 2.2f, Rgba::Hex(0x8a8a90));
      }
    } else {
      c.Fill(rail, BarPaint({0, y}, {w, y}, railR, ds.metal));
    }
    c.Fill(Shape::Capsule({20, y - 3}, {w - 16, y - 3}, 1.2f) & rail,
           Rgba{1, 1, 1, ds.energy ? 0.4f : 0.25f});
  }
  // Hinge knuckle at the pivot end.
  Shape knuckle = Shape::RoundRect(hinge, {11, cy - 4}, 9);
  c.Fill(knuckle.Offset(3), kInk);
  c.Fill(knuckle, BarPaint(hinge - Vec2{0, 30}, hinge + Vec2{0, 30}, 11, Darker(ds.metal, 0.1f)));
  c.Fill(Shape::Rect({hinge.x - 11, cy - 1.5f}, {hinge.x + 11, cy + 1.5f}), kInk.WithAlpha(0.7f));
  // Lock box at the free end.
  Shape lock = Shape::RoundRect({w - 34, cy}, {17, 23}, 6);
  c.Fill(lock.Offset(3), kInk);
  c.Fill(lock, ToonFor(lock, ds.lock, 5));
  Sheen(c, lock, Shape::Ellipse({w - 40, cy - 14}, 9, 4), 0.4f);
  Shape hole = Shape::Circle({w - 34, cy - 4}, 4.5f) |
               Shape::Polygon({{w - 37, cy - 2}, {w - 31, cy - 2}, {w - 29, cy + 10}, {w - 39, cy + 10}});
  c.Fill(hole, kInk);
}

void DrawCellGlow(Canvas& c) {
  const float w = kCellGlowWidth, h = kCellGlowHeight;
  // This canvas has 32 pixels a unit, half the cell's. 16 pixels off each side leaves 166 by 560,
  // the cell's 333 by 1120 halved, so the rim follows the cell's edge and the soft light has the
  // margin to fade in.
  const float inset = 0.5f * 32;  // half a unit of glow beyond the cell on every side
  Shape rim = Shape::RoundRect({w / 2, h / 2}, {w / 2 - inset, h / 2 - inset}, 12);
  const Rgba warm = Rgba::Hex(0xffd54a);
  c.Fill(rim.Outline(11), warm, {12.0f, 1, Blend::Over});
  c.Fill(rim.Outline(4.0f), Rgba::Hex(0xfff4c2));
}

}  // namespace artgen
