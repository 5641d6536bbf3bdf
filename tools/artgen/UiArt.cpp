/*
 * Paints the interface sprites in fixed pixel coordinates, layering fills from back to front so
 * that each later fill covers part of the earlier ones. The two buttons and the level cell share
 * one key-drawing helper and differ in face shape and depth; the panel, bars and plain white
 * square are painted directly. Each function assumes the canvas size listed for it in UiArt.h, so
 * resizing a sprite means changing its coordinates too.
 */
#include "UiArt.h"

#include "Style.h"

namespace artgen {

namespace {

// A chunky casual-game key: a darker base under a lit face, a gloss band on top and a mid-grey rim.
void GlossyKey(Canvas& c, const Shape& face, float depth) {
  // The face moved down by `depth` shows below the real face as the key's side. For the wide
  // button the face ends at y = 136, the base at 148 and the rim at 152 of 160.
  Shape base = face.Translated({0, depth});
  Shape all = face | base;
  c.Fill(all.Offset(4), Rgba::Grey(0.42f));
  c.Fill(base, Rgba::Grey(0.66f));
  const Box& b = face.Bounds();
  c.Fill(face, paint::LinearStops({0, b.min.y}, {0, b.max.y},
                                  {{0, Rgba::Grey(0.96f)}, {0.5f, Rgba::Grey(0.9f)}, {1, Rgba::Grey(0.8f)}}));
  // Inner rim catches the light at the top and shades at the bottom.
  c.Fill(face - face.Translated({0, 4}), Rgba{1, 1, 1, 0.9f});
  // Subtracting a copy moved up 5 px leaves only a thin strip along the bottom edge.
  c.Fill(face - face.Translated({0, -5}), Rgba{0, 0, 0, 0.08f});
  Box gloss{{b.min.x + 14, b.min.y + 8}, {b.max.x - 14, b.Center().y - 2}};
  // The clip to the inset face matters for the round button, where the corners of the gloss box
  // lie outside the circle.
  Shape band = Shape::RoundRect(gloss.Center(), gloss.Size() * 0.5f, gloss.Size().y * 0.5f) & face.Offset(-8);
  c.Fill(band, paint::Linear({0, gloss.min.y}, {0, gloss.max.y}, Rgba{1, 1, 1, 0.85f}, Rgba{1, 1, 1, 0.1f}),
         {2.0f});
}

}  // namespace

void DrawButton(Canvas& c) {
  GlossyKey(c, Shape::RoundRect({256, 72}, {246, 64}, 60), 12);
}

void DrawRoundButton(Canvas& c) {
  GlossyKey(c, Shape::Circle({128, 120}, 112), 12);
}

void DrawLevelCell(Canvas& c) {
  GlossyKey(c, Shape::RoundRect({100, 93}, {90, 85}, 36), 10);
}

void DrawPanel(Canvas& c) {
  Shape outer = Shape::RoundRect({400, 450}, {392, 442}, 64);
  Shape inner = outer.Offset(-18);
  c.Fill(outer.Offset(2), kInk);
  c.Fill(outer, paint::Linear({0, 0}, {0, 900}, Rgba::Hex(0x54648f), Rgba::Hex(0x34406a)));
  c.Fill(outer - outer.Translated({0, 5}), Rgba{1, 1, 1, 0.3f});
  c.Fill(inner.Offset(3), Rgba::Hex(0x2a3358));
  // Cream with a faint diagonal weave and a soft shadow under the top edge, in one pass.
  c.Fill(inner, [](Vec2 p, float) {
    Rgba base = MixColor(Rgba::Hex(0xfffbf2), Rgba::Hex(0xf1e8d8), Clamp01((p.y - 20) / 860));
    float u = (p.x + p.y) / 1.4142f;
    // Wraps the diagonal distance into 0..40, giving one stripe every 40 px, centred on 20. At
    // (100, 100) u is 141.4 and m is 21.4, well inside the stripe; the lightening fades out
    // between 6.5 and 9.5 px from its centre.
    float m = u - 40 * std::floor(u / 40);
    base = MixColor(base, Rgba{1, 1, 1, 1}, 0.35f * (1 - SmoothStep(6.5f, 9.5f, std::abs(m - 20))));
    return Darker(base, 0.1f * (1 - SmoothStep(20, 46, p.y)));
  });
  // Each stud is 53.7 px from its corner's centre of curvature, between the cream's radius of 46
  // and the frame's 64, so it sits on the frame.
  for (Vec2 p : {Vec2{34, 34}, Vec2{766, 34}, Vec2{34, 866}, Vec2{766, 866}}) {
    c.Fill(Shape::Circle(p, 7), Rgba::Hex(0x8c9ac4));
    c.Fill(Shape::Circle(p - Vec2{2, 2}, 3), Rgba{1, 1, 1, 0.7f});
  }
}

void DrawBarBackground(Canvas& c) {
  Shape bar = Shape::RoundRect({300, 30}, {296, 26}, 26);
  c.Fill(bar.Offset(3), Rgba{1, 1, 1, 0.35f});
  c.Fill(bar, paint::Linear({0, 4}, {0, 56}, Rgba::Hex(0x141122, 0.85f), Rgba::Hex(0x2a2440, 0.8f)));
  c.Fill(bar - bar.Translated({0, 7}), Rgba{0, 0, 0, 0.35f}, {6.0f});
}

void DrawBarFill(Canvas& c) {
  // Two pixels smaller on each side than the bar background, so the track stays visible around a
  // full bar.
  Shape bar = Shape::RoundRect({300, 30}, {294, 24}, 24);
  c.Fill(bar, paint::LinearStops({0, 6}, {0, 54},
                                 {{0, Rgba::Grey(0.96f)}, {0.5f, Rgba::Grey(0.9f)}, {1, Rgba::Grey(0.76f)}}));
  c.Fill(Shape::RoundRect({300, 19}, {280, 7}, 7), Rgba{1, 1, 1, 0.75f}, {3.0f});
  c.Fill(bar.Outline(1.5f), Rgba::Grey(0.55f, 0.8f));
}

void DrawHudBar(Canvas& c) {
  // The band starts at y = -80, so its upper rounded corners fall off the canvas and only the
  // lower ones show.
  Shape band = Shape::RoundRect({540, 70}, {540, 150}, 48);
  c.Fill(band, paint::Linear({0, 0}, {0, 220}, Rgba::Hex(0x120e1e, 0.72f), Rgba::Hex(0x1c1630, 0.5f)));
  c.Fill(Shape::RoundRect({540, 215}, {500, 1.5f}, 1.5f) & band.Offset(-6), Rgba{1, 1, 1, 0.18f});
}

void DrawWhite(Canvas& c) {
  c.Clear({1, 1, 1, 1});
}

}  // namespace artgen
