/*
 * Draws white symbols and a yellow question mark on square canvases. An index picks a silhouette
 * built from Shape primitives around the canvas middle, and the result is painted as a shadow,
 * then an ink outline, then the flat fill. Sizes are fractions of one common reach, so changing
 * the canvas constant rescales the symbol silhouettes, while outline widths, shadow offsets and
 * the question mark stay in fixed pixels.
 */
#include "SymbolArt.h"

#include <cmath>

#include "Style.h"

namespace artgen {

namespace {

constexpr float kC = kSymbolSize * 0.5f;
// With a 96 px canvas this is 32.64. The tallest silhouette, the diamond, reaches 1.12 times that,
// 36.6 px, and 41.1 px with its 4.5 px outline, inside the 48 px from the middle to the edge.
// Larger factors eat into that margin.
constexpr float kR = kSymbolSize * 0.34f;  // the shapes' common reach from the middle
const Vec2 kMid{kC, kC};

// Puts the first corner at angle `rotation` and steps evenly round the middle, clockwise on screen
// as y runs down. Three sides starting at -90 degrees give corners at -90, 30 and 150, a triangle
// pointing up.
Shape RegularPolygon(int sides, float r, float rotation) {
  std::vector<Vec2> pts;
  for (int i = 0; i < sides; ++i) {
    const float a = rotation + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
    pts.push_back(kMid + Vec2{r * std::cos(a), r * std::sin(a)});
  }
  return Shape::Polygon(pts);
}

// Distinct silhouettes first, then outlines of them: the first colours get the plainest shapes.
Shape SymbolShape(int index) {
  const float up = -1.5707963f;  // y runs down
  switch (index) {
    case 0:
      return Shape::Circle(kMid, kR * 0.72f);
    case 1:
      return Shape::RoundRect(kMid, {kR * 0.92f, kR * 0.92f}, 4);
    case 2:
      // A triangle centred on its corners' circle looks too high: it spans 35.3 px above the
      // middle but only 17.6 below. Moving it down 5.2 px makes that about 30 and 23.
      return RegularPolygon(3, kR * 1.08f, up).Translated({0, kR * 0.16f});
    case 3:
      return Shape::Polygon({kMid + Vec2{0, -kR * 1.12f}, kMid + Vec2{kR * 0.72f, 0},
                             kMid + Vec2{0, kR * 1.12f}, kMid + Vec2{-kR * 0.72f, 0}});  // a tall diamond
    case 4:
      return Shape::Star(kMid, 5, kR * 1.08f, kR * 0.46f, up);
    case 5:
      return Shape::Rect(kMid - Vec2{kR, kR * 0.32f}, kMid + Vec2{kR, kR * 0.32f}) |
             Shape::Rect(kMid - Vec2{kR * 0.32f, kR}, kMid + Vec2{kR * 0.32f, kR});
    case 6: {  // heart
      const float r = kR * 0.5f;
      Shape lobes = Shape::Circle(kMid + Vec2{-r * 0.9f, -r * 0.5f}, r) |
                    Shape::Circle(kMid + Vec2{r * 0.9f, -r * 0.5f}, r);
      // The upper corners lie 29.9 px to each side, just inside the lobes' edge of about 30.3 px
      // at that height, so the sides leave the lobes without a visible step.
      Shape tip = Shape::Polygon({kMid + Vec2{-r * 1.83f, -r * 0.2f}, kMid + Vec2{r * 1.83f, -r * 0.2f},
                                  kMid + Vec2{0, kR * 1.05f}});
      return lobes | tip;
    }
    case 7:
      return Shape::Circle(kMid, kR) -
             Shape::Circle(kMid + Vec2{kR * 0.55f, -kR * 0.2f}, kR * 0.82f);  // moon
    case 8:
      return Shape::Circle(kMid + Vec2{0, -kR * 0.55f}, kR * 0.36f) |
             Shape::Circle(kMid + Vec2{-kR * 0.62f, kR * 0.5f}, kR * 0.36f) |
             Shape::Circle(kMid + Vec2{kR * 0.62f, kR * 0.5f}, kR * 0.36f);  // three dots
    case 9:
      return Shape::Ring(kMid, kR * 0.72f, kR * 0.24f);
    case 10:
      return Shape::Capsule(kMid - Vec2{kR * 0.8f, kR * 0.8f}, kMid + Vec2{kR * 0.8f, kR * 0.8f},
                            kR * 0.24f) |
             Shape::Capsule(kMid - Vec2{kR * 0.8f, -kR * 0.8f}, kMid + Vec2{kR * 0.8f, -kR * 0.8f},
                            kR * 0.24f);
    case 11:
      return Shape::Polygon({kMid + Vec2{kR * 0.2f, -kR * 1.05f}, kMid + Vec2{-kR * 0.75f, kR * 0.15f},
                             kMid + Vec2{-kR * 0.05f, kR * 0.15f}, kMid + Vec2{-kR * 0.3f, kR * 1.05f},
                             kMid + Vec2{kR * 0.75f, -kR * 0.2f},
                             kMid + Vec2{kR * 0.05f, -kR * 0.2f}});  // bolt
    case 12:
      // The bars sit 24.5 px apart and are 13.1 px thick, leaving gaps of 11.4 px. The outlines
      // take 4.5 px from each side, so about 2.4 px stays open; thicker bars would close it.
      return Shape::Rect(kMid - Vec2{kR, kR * 0.2f}, kMid + Vec2{kR, kR * 0.2f}) |
             Shape::Rect(kMid - Vec2{kR, kR * 0.2f}, kMid + Vec2{kR, kR * 0.2f}).Translated({0, kR * 0.75f}) |
             Shape::Rect(kMid - Vec2{kR, kR * 0.2f}, kMid + Vec2{kR, kR * 0.2f})
                 .Translated({0, -kR * 0.75f});  // bars
    case 13:
      return RegularPolygon(3, kR * 1.08f, -up).Translated({0, -kR * 0.16f});  // triangle pointing down
    case 14:
      return Shape::RoundRect(kMid, {kR * 0.8f, kR * 0.8f}, 4).Outline(kR * 0.16f);  // open square
    // Serves index 15 and also any index outside the listed cases.
    default:
      return Shape::Star(kMid, 4, kR * 1.1f, kR * 0.35f, 0);
  }
}

}  // namespace

void DrawSymbol(Canvas& c, int index) {
  Shape s = SymbolShape(index);
  c.Shadow(s, {0, 2}, 4, 0.45f);
  Inked(c, s, Rgba{1, 1, 1, 1}, 4.5f);
}

void DrawHiddenMark(Canvas& c) {
  // A bold question mark: a hook over a stem, and the dot.
  Shape hook = Shape::Arc({kC, kC - 12}, 17, 3.3f, 7.3f, 7.0f) |
               Shape::Capsule(Vec2{kC, kC - 12} + Polar(7.3f, 17), {kC, kC + 14}, 7.0f);
  // The dot starts 3.5 px below the stem's round end. Both outlines are wider than that, so the
  // gap shows as solid ink. The dot's outline ends at y = 92 of 96.
  Shape mark = hook | Shape::Circle({kC, kC + 32}, 7.5f);
  c.Shadow(mark, {0, 2}, 4, 0.5f);
  Inked(c, mark, Rgba::Hex(0xffe066), 4.5f);
}

}  // namespace artgen
