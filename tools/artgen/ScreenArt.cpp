/*
 * Paints the game's full-screen pictures from signed-distance shapes laid back to front, so a
 * later fill covers an earlier one and the order of calls is the depth order. DrawBackground picks
 * one of five scene painters by theme and runs it through HalfSize, which renders small and
 * enlarges. DrawSplash uses HalfSize for its sky alone and draws cells, prisoners, wall, bars and
 * title straight onto the target canvas. Scatter and material tones come from hashes and noise fed
 * with loop indices, cell numbers and constant seeds. All five scenes and the splash finish with
 * Vignette, which darkens whatever is already there.
 */
#include "ScreenArt.h"

#include <functional>

#include "Noise.h"
#include "PrisonerArt.h"
#include "Style.h"

namespace artgen {

namespace {

// Float copies of the screen size for the geometry below. Many positions in the scenes are plain
// numbers laid out around x = 540, so a change of screen size does not move them.
constexpr float kW = kScreenWidth, kH = kScreenHeight;
// Reaches 4 units past each side, so the shape's own soft edge falls outside the picture and
// cannot show as a pale border.
const Shape kScreen = Shape::Rect({-4, -4}, {kW + 4, kH + 4});

// Soft backdrops are drawn at half size and enlarged: four times less work, and the slight blur helps
// them stay behind the board.
void HalfSize(Canvas& dst, const std::function<void(Canvas&)>& draw) {
  // Integer halves: an odd screen size would drop a pixel here and be stretched back by the final
  // DrawImage.
  Canvas half(kScreenWidth / 2, kScreenHeight / 2);
  // Lets painters keep working in full-screen coordinates; a point at x = 540 lands on pixel 270
  // of the small canvas.
  half.Scale(0.5f);
  draw(half);
  // Covers the whole screen area, so this has to come before anything that should stay visible on
  // dst.
  dst.DrawImage(half, Box{{0, 0}, {kW, kH}});
}

void Vignette(Canvas& c, float strength) {
  // Only the rim is touched: the middle, where the darkening is zero, is left out of the shape.
  Shape rim = kScreen - Shape::Ellipse({kW / 2, kH / 2}, kW * 0.62f * 0.5f, kH * 0.6f * 0.5f);
  c.Fill(rim, [strength](Vec2 p, float) {
    Vec2 q{(p.x - kW / 2) / (kW * 0.62f), (p.y - kH / 2) / (kH * 0.6f)};
    float v = SmoothStep(0.55f, 1.25f, Length(q));
    return Rgba{0.04f, 0.02f, 0.08f, v * strength};
  });
}

// Adds light to what is already painted, so call it after the surface it should brighten. The
// first fill option grows with the radius, which keeps small and large glows alike in proportion.
void Glow(Canvas& c, Vec2 at, float r, Rgba color) {
  c.Fill(Shape::Circle(at, r), color, {r * 1.6f, 1, Blend::Add});
}

// --- 0: prison yard at dusk --------------------------------------------------------------------

void Watchtower(Canvas& c, float x, float base, Rgba body, Rgba window) {
  // The tower grows upwards from base, the y of its feet, to a roof tip 470 units higher, since y
  // runs down the screen.
  Shape leg = Shape::Polygon({{x - 44, base}, {x - 30, base - 300}, {x + 30, base - 300}, {x + 44, base}});
  Shape cabin = Shape::Rect({x - 70, base - 400}, {x + 70, base - 300});
  Shape roof = Shape::Polygon({{x - 92, base - 396}, {x, base - 470}, {x + 92, base - 396}});
  // One fill of the joined parts: with separate fills the overlaps would show as darker patches
  // for a translucent body colour, and soft edges could leave seams.
  c.Fill(leg | cabin | roof, body);
  c.Fill(Shape::Rect({x - 54, base - 385}, {x + 54, base - 330}), window);
  Glow(c, {x, base - 358}, 60, window.WithAlpha(0.25f));
}

void PrisonYard(Canvas& c) {
  // The wall hides everything below y = 900, so the sky is seen to about 0.9 of this gradient and
  // the last stop never shows at full strength.
  c.Fill(kScreen, paint::LinearStops({0, 0}, {0, 1000},
                                     {{0, Rgba::Hex(0x2a2550)},
                                      {0.55f, Rgba::Hex(0x6c4a7c)},
                                      {0.85f, Rgba::Hex(0xc77f76)},
                                      {1, Rgba::Hex(0xe3a27a)}}));
  // The centre lies 30 units below the wall's top, so the wall painted later leaves just the upper
  // part, like a sun going down behind it.
  Glow(c, {540, 930}, 150, Rgba::Hex(0xffb27a, 0.35f));
  for (int i = 0; i < 40; ++i) {
    // The second hash argument picks the property (1 for x, 2 for y, 3 for size, 4 for alpha) and
    // the third is the seed. Reusing a property number would tie two properties together, for
    // example making all large stars bright.
    Vec2 p{Hash01(i, 1, 5) * kW, Hash01(i, 2, 5) * 520};
    c.Fill(Shape::Circle(p, 1.5f + 2 * Hash01(i, 3, 5)),
           Rgba{1, 0.95f, 0.9f, 0.25f + 0.4f * Hash01(i, 4, 5)});
  }
  // Searchlight beams.
  c.Fill(Shape::Polygon({{200, 560}, {-240, 0}, {60, 0}}), Rgba{1, 0.95f, 0.8f, 0.06f}, {40.0f});
  c.Fill(Shape::Polygon({{880, 560}, {1000, 0}, {1300, 0}}), Rgba{1, 0.95f, 0.8f, 0.05f}, {40.0f});
  // The wall with crenels and wire.
  Rgba wall = Rgba::Hex(0x3b2e4c);
  Shape body = Shape::Rect({-10, 900}, {kW + 10, 1260});
  Shape crenels;
  for (int i = 0; i < 14; ++i) {
    // Teeth are 50 wide at a pitch of 84, leaving gaps of 34. They reach 2 units into the wall
    // body, which starts at 900, so that the union has no hairline between them.
    Shape m = Shape::Rect({i * 84.0f - 10, 870}, {i * 84.0f + 40, 902});
    // The first tooth replaces the default-made shape rather than being joined to it, so the
    // result does not depend on how an empty Shape behaves in a union.
    crenels = i == 0 ? m : (crenels | m);
  }
  // Both towers stand at 960, below the wall's top edge, and are painted before the wall so that
  // it hides their feet.
  Watchtower(c, 200, 960, Rgba::Hex(0x3a2e4a), Rgba::Hex(0xa8806a));
  Watchtower(c, 880, 960, Rgba::Hex(0x3a2e4a), Rgba::Hex(0xa8806a));
  c.Fill(body | crenels, paint::Linear({0, 870}, {0, 1260}, wall, Darker(wall, 0.25f)));
  Shape joints = Shape(
      [](Vec2 p) {
        float row = std::floor(p.y / 60);
        // Odd courses slide by half a brick. The point (150, 70) is in row 1, so mx = 150 + 70 -
        // 140 = 80 and my = 10; the nearest side is 10 away and the result is 8, outside the
        // mortar.
        float shift = (static_cast<int>(row) & 1) ? 70.0f : 0.0f;
        float mx = p.x + shift - 140 * std::floor((p.x + shift) / 140);
        float my = p.y - 60 * row;
        return std::min(std::min(mx, 140 - mx), std::min(my, 60 - my)) - 2;
      },
      Box::Infinite());
  c.Fill(body & joints, Rgba{0, 0, 0, 0.12f});
  std::vector<Vec2> wire;
  // Zigzag between y = 854 at even points and 870 at odd ones, so its low points touch the tops of
  // the teeth.
  for (int i = 0; i <= 54; ++i) wire.push_back({i * 20.0f, 862 + ((i % 2) ? 8.0f : -8.0f)});
  c.Fill(Shape::Stroke(wire, 1.6f), Rgba::Hex(0x2a2036, 0.8f));
  // Yard ground with faded court lines and lamp pools.
  c.Fill(Shape::Rect({-10, 1250}, {kW + 10, kH + 10}),
         paint::Linear({0, 1250}, {0, kH}, Rgba::Hex(0x4b3b54), Rgba::Hex(0x2c2236)));
  Rgba line = Rgba{1, 0.9f, 0.85f, 0.07f};
  c.Fill(Shape::Rect({80, 1330}, {1000, 1810}).Outline(5), line);
  // Centred on y = 1570, halfway between the court's ends at 1330 and 1810, as is the circle
  // below.
  c.Fill(Shape::Rect({80, 1566}, {1000, 1574}), line);
  c.Fill(Shape::Circle({540, 1570}, 110).Outline(5), line);
  for (float x : {120.0f, 960.0f}) {
    c.Fill(Shape::Ellipse({x, 1420}, 180, 60), Rgba::Hex(0xffd28a, 0.08f), {80.0f, 1, Blend::Add});
  }
  Vignette(c, 0.6f);
}

// --- 1: biker bar ------------------------------------------------------------------------------

void BikerBar(Canvas& c) {
  const float bw = 130, bh = 54;
  // The brick wall is computed for each pixel: find the course and brick, then the distance to
  // that brick's nearest side. At (100, 60) the row is 1, the shift 65 and the column 1, so mx =
  // 35, my = 6 and edge = 6, just enough for full brick colour.
  c.Fill(kScreen, [bw, bh](Vec2 p, float) {
    float row = std::floor(p.y / bh);
    float shift = (static_cast<int>(row) & 1) ? bw * 0.5f : 0.0f;
    float col = std::floor((p.x + shift) / bw);
    float mx = p.x + shift - bw * col, my = p.y - bh * row;
    float edge = std::min(std::min(mx, bw - mx), std::min(my, bh - my));
    // Hashing the brick's column and row, not the pixel, gives the whole brick one tone.
    float v = Hash01(static_cast<int>(col), static_cast<int>(row), 31);
    Rgba brick = MixColor(Rgba::Hex(0x55302e), Rgba::Hex(0x663a34), v);
    brick = brick.Scaled(0.93f + 0.14f * Fbm(p / 16.0f, 2, 3));
    // Lit from the top of each brick.
    brick = MixColor(brick, Lighter(brick, 0.12f), SmoothStep(10, 0, my) * 0.6f);
    Rgba mortar = Rgba::Hex(0x3a2b2d);
    return MixColor(mortar, brick, SmoothStep(2.0f, 6.0f, edge));
  });
  // Warm light from hanging lamps.
  for (float x : {200.0f, 540.0f, 880.0f}) {
    // The light cone comes first, so that the opaque shade covers its upper end; the cord is drawn
    // next and its lower end also disappears under the shade.
    c.Fill(Shape::Polygon({{x - 26, 150}, {x + 26, 150}, {x + 260, 1300}, {x - 260, 1300}}),
           Rgba::Hex(0xffc070, 0.07f), {120.0f, 1, Blend::Add});
    c.Fill(Shape::Capsule({x, 0}, {x, 120}, 3), Rgba::Hex(0x1e1618));
    Shape shade = Shape::Polygon({{x - 20, 112}, {x + 20, 112}, {x + 54, 160}, {x - 54, 160}}).Offset(4);
    c.Fill(shade, paint::Linear({0, 110}, {0, 164}, Rgba::Hex(0x3a5a4a), Rgba::Hex(0x23382e)));
    Glow(c, {x, 168}, 30, Rgba::Hex(0xffd08a, 0.6f));
  }
  // A faded neon wheel-and-wings sign.
  Rgba neon = Rgba::Hex(0xff5fa8);
  Vec2 sc{540, 620};
  // Wheel and wings are gathered into one shape because both fills below are translucent; filled
  // one by one, the parts would show brighter spots wherever spokes meet rings.
  Shape sign = Shape::Ring(sc, 90, 5) | Shape::Ring(sc, 34, 5);
  for (int i = 0; i < 6; ++i)
    sign = sign | Shape::Capsule(sc + Polar(i * kPi / 3, 36), sc + Polar(i * kPi / 3, 88), 4);
  for (float s : {-1.0f, 1.0f}) {
    for (int k = 0; k < 3; ++k) {
      float y = sc.y - 40 + k * 34.0f;
      // Feathers get shorter going down: they end 250, 210 and 170 units from the centre and rise
      // by 30, 22 and 14.
      sign = sign | Shape::Capsule({sc.x + s * 110, y}, {sc.x + s * (250 - k * 40.0f), y - 30 + k * 8.0f}, 5);
    }
  }
  // The wide additive halo goes down first and the crisp tube on top, otherwise the halo would
  // wash out the tube.
  c.Fill(sign, neon.WithAlpha(0.3f), {50.0f, 1, Blend::Add});
  c.Fill(sign, Lighter(neon, 0.4f).WithAlpha(0.6f));
  // Dartboard and a poster, muted.
  Vec2 db{900, 980};
  c.Fill(Shape::Circle(db, 96), Rgba::Hex(0x2a2224));
  for (int ring = 0; ring < 4; ++ring) {
    // Full discs of radius 86, 66, 46 and 26, each covering the middle of the one before, so the
    // largest must come first for the rings to appear.
    c.Fill(Shape::Circle(db, 86 - ring * 20.0f), ring % 2 ? Rgba::Hex(0x4a6a4a) : Rgba::Hex(0x8a3a34));
  }
  c.Fill(Shape::Circle(db, 8), Rgba::Hex(0xd8c8a0));
  // Paper, picture and caption all turn by the same angle about (170, 1000), the poster's centre;
  // a different pivot would make them drift apart.
  Shape poster = Shape::RoundRect({170, 1000}, {110, 150}, 6).Rotated(-0.06f, {170, 1000});
  c.Fill(poster.Translated({6, 10}), Rgba{0, 0, 0, 0.3f}, {14.0f});
  c.Fill(poster, Rgba::Hex(0x9e8e74));
  c.Fill(Shape::Circle({170, 960}, 60).Rotated(-0.06f, {170, 1000}), Rgba::Hex(0x8a5a3a));
  c.Fill(Shape::RoundRect({170, 1090}, {80, 12}, 6).Rotated(-0.06f, {170, 1000}), Rgba::Hex(0x6a4a3a));
  // Wooden wainscot along the bottom.
  Shape wains = Shape::Rect({-10, 1480}, {kW + 10, kH + 10});
  // Vertical planks 90 wide. The noise is sampled 15 times more finely across than along, which
  // stretches it into grain, and a seed taken from the plank number breaks the grain at each
  // joint.
  c.Fill(wains, [](Vec2 p, float) {
    float plank = std::floor(p.x / 90);
    float mx = p.x - plank * 90;
    float g = Fbm({p.x / 6.0f, p.y / 90.0f}, 3, static_cast<uint32_t>(plank) + 9);
    Rgba wood = MixColor(Rgba::Hex(0x4a2e1e), Rgba::Hex(0x5e3b26), g);
    return MixColor(Rgba::Hex(0x26180f), wood, SmoothStep(1.0f, 4.0f, std::min(mx, 90 - mx)));
  });
  // This moulding spans 1460 to 1500 and hides the hard upper edge of the panelling at 1480.
  c.Fill(Shape::Rect({-10, 1460}, {kW + 10, 1500}),
         paint::Linear({0, 1460}, {0, 1500}, Rgba::Hex(0x7a5236), Rgba::Hex(0x3e2818)));
  Vignette(c, 0.7f);
}

// --- 2: ship's deck ----------------------------------------------------------------------------

void ShipDeck(Canvas& c) {
  c.Fill(kScreen, paint::LinearStops(
                      {0, 0}, {0, 520},
                      {{0, Rgba::Hex(0x3a5a8c)}, {0.7f, Rgba::Hex(0x8ab0c8)}, {1, Rgba::Hex(0xd8c8a8)}}));
  for (int i = 0; i < 5; ++i) {
    Vec2 p{Hash01(i, 1, 8) * kW, 90 + Hash01(i, 2, 8) * 260};
    Shape cloud = Shape::Ellipse(p, 120, 28) | Shape::Ellipse(p + Vec2{-40, -18}, 60, 30) |
                  Shape::Ellipse(p + Vec2{50, -14}, 70, 26);
    c.Fill(cloud, Rgba{1, 1, 1, 0.28f}, {20.0f});
  }
  // Sea.
  c.Fill(Shape::Rect({-10, 520}, {kW + 10, 760}),
         paint::Linear({0, 520}, {0, 760}, Rgba::Hex(0x2f5f86), Rgba::Hex(0x1d3d5e)));
  for (int i = 0; i < 26; ++i) {
    float y = 540 + Hash01(i, 3, 9) * 200, x = Hash01(i, 4, 9) * kW;
    c.Fill(Shape::Capsule({x - 30, y}, {x + 30, y}, 2), Rgba{1, 1, 1, 0.15f});
  }
  // Deck planks running away from the viewer.
  Vec2 vp{540, 200};
  Shape deck = Shape::Rect({-10, 760}, {kW + 10, kH + 10});
  c.Fill(deck, [vp](Vec2 p, float) {
    // Undoes the perspective: u is constant along any line through the vanishing point and equals
    // p.x - 540 at y = 1100. A plank 120 wide there is about 75 wide at the far edge, y = 760. The
    // deck starts well below vp.y, so the divisor stays at about 560 or more.
    float u = (p.x - vp.x) / (p.y - vp.y) * 900;  // plank coordinate across the deck
    float plank = std::floor(u / 120);
    float m = u - plank * 120;
    // Turns the distance back from plank units into screen units, so the seams keep the same
    // thickness near and far.
    float seam = std::min(m, 120 - m) * (p.y - vp.y) / 900;
    // Planks left of the centre have negative numbers, down to about -8. Adding 50 before the cast
    // keeps the value positive, as converting a negative float to an unsigned type is undefined.
    float g = Fbm({u / 10.0f, p.y / 160.0f}, 3, static_cast<uint32_t>(plank + 50));
    Rgba wood = MixColor(Rgba::Hex(0x7a5232), Rgba::Hex(0x946440), g);
    wood = wood.Scaled(0.92f + 0.12f * Hash01(static_cast<int>(plank), 1, 77));
    return MixColor(Rgba::Hex(0x3a2414), wood, SmoothStep(0.8f, 3.0f, seam));
  });
  // A second, translucent pass shades the far end of the deck under the railing and fades out
  // towards the viewer.
  c.Fill(deck, paint::Linear({0, 760}, {0, kH}, Rgba{0, 0, 0, 0.25f}, Rgba{0, 0, 0, 0.0f}));
  // Railing between deck and sea.
  Rgba rail = Rgba::Hex(0x5a3a22);
  // RoundRect takes a centre and half sizes, unlike Rect with its corners, so a post runs from 664
  // to 760. The two rails are drawn afterwards and cover both ends.
  for (float x = 20; x < kW; x += 70)
    c.Fill(Shape::RoundRect({x, 712}, {10, 48}, 8),
           paint::Linear({x - 10, 0}, {x + 10, 0}, Lighter(rail, 0.2f), Darker(rail, 0.2f)));
  c.Fill(Shape::Rect({-10, 650}, {kW + 10, 672}),
         paint::Linear({0, 650}, {0, 672}, Lighter(rail, 0.25f), rail));
  c.Fill(Shape::Rect({-10, 756}, {kW + 10, 776}), Darker(rail, 0.2f));
  // Ropes across the top corners and a life ring.
  c.Fill(Shape::Stroke(QuadPoints({-20, 80}, {200, 300}, {420, 40}, 20), 7), Rgba::Hex(0xb89a6a, 0.7f));
  c.Fill(Shape::Stroke(QuadPoints({700, 30}, {900, 260}, {1100, 120}, 20), 7), Rgba::Hex(0xb89a6a, 0.7f));
  Vec2 lr{930, 1000};
  Shape ring = Shape::Ring(lr, 70, 24);
  c.Fill(ring.Translated({6, 10}), Rgba{0, 0, 0, 0.3f}, {16.0f});
  c.Fill(ring, Rgba::Hex(0xbdb4a6));
  for (int i = 0; i < 4; ++i) {
    // Cuts a coloured band out of the ring with a triangle from its centre. The triangle's
    // straight far side is about 113 units out, beyond the ring, so the band keeps the ring's
    // curved edge.
    c.Fill(ring & Shape::Polygon(
                      {lr, lr + Polar(i * kPi / 2 - 0.35f, 120), lr + Polar(i * kPi / 2 + 0.35f, 120)}),
           Rgba::Hex(0x9a4a42));
  }
  // A barrel at the left.
  Shape barrel = Shape::RoundRect({140, 1120}, {86, 120}, 40);
  c.Fill(barrel.Translated({8, 12}), Rgba{0, 0, 0, 0.3f}, {18.0f});
  // The gradient's ends, 54 and 226, are the barrel's sides (140 minus and plus 86); move them
  // together with the barrel.
  c.Fill(barrel, paint::LinearStops(
                     {54, 0}, {226, 0},
                     {{0, Rgba::Hex(0x4a2e1a)}, {0.4f, Rgba::Hex(0x8a5a34)}, {1, Rgba::Hex(0x3e2616)}}));
  for (float y : {1040.0f, 1200.0f})
    c.Fill(Shape::Rect({50, y - 9}, {230, y + 9}) & barrel, Rgba::Hex(0x4a4a50));
  Vignette(c, 0.55f);
}

// --- 3: laboratory -----------------------------------------------------------------------------

void Lab(Canvas& c) {
  c.Fill(kScreen, [](Vec2 p, float) {
    const float s = 180;
    float mx = p.x - s * std::floor(p.x / s), my = p.y - s * std::floor(p.y / s);
    float edge = std::min(std::min(mx, s - mx), std::min(my, s - my));
    Rgba tile = MixColor(Rgba::Hex(0x34445a), Rgba::Hex(0x3c4e66), 1 - p.y / kH);
    // A lighter band along the top 20 units of each tile, fading downwards, makes it look lit from
    // above.
    tile = MixColor(tile, Lighter(tile, 0.06f), SmoothStep(20, 0, my) * 0.7f);
    return MixColor(Rgba::Hex(0x222c3a), tile, SmoothStep(1.5f, 4.0f, edge));
  });
  // Pipes along the top and down one side.
  Rgba pipe = Rgba::Hex(0x4a6a72);
  // Draws one pipe centred on y with radius r, then collars that stand out 6 units above and below
  // it. The later call paints over the earlier one where they meet.
  auto pipeH = [&](float y, float r) {
    c.Fill(Shape::Rect({-10, y - r}, {kW + 10, y + r}),
           paint::Linear({0, y - r}, {0, y + r}, Lighter(pipe, 0.3f), Darker(pipe, 0.3f)));
    for (float x = 120; x < kW; x += 300)
      c.Fill(Shape::RoundRect({x, y}, {14, r + 6}, 4), Darker(pipe, 0.15f));
  };
  pipeH(120, 22);
  pipeH(180, 14);
  c.Fill(Shape::Rect({60 - 18, 180}, {60 + 18, kH}),
         paint::Linear({42, 0}, {78, 0}, Lighter(pipe, 0.3f), Darker(pipe, 0.3f)));
  // Monitors with a faint glow.
  for (Vec2 m : {Vec2{860, 700}, Vec2{860, 960}}) {
    Shape screen = Shape::RoundRect(m, {130, 90}, 14);
    // The casing is the screen grown by 12 and filled first; the screen then covers all but its
    // rim.
    c.Fill(screen.Offset(12), Rgba::Hex(0x1a2230));
    c.Fill(screen, paint::Linear(m - Vec2{0, 90}, m + Vec2{0, 90}, Rgba::Hex(0x1e4a5a), Rgba::Hex(0x123040)));
    c.Fill(screen, Rgba::Hex(0x7ae8ff, 0.12f), {60.0f, 1, Blend::Add});
    std::vector<Vec2> graph;
    for (int i = 0; i <= 20; ++i) {
      float x = m.x - 110 + i * 11.0f;
      // Both monitors share the same x, so the hash takes m.y to give each its own curve. Values
      // stay between 20 above and 30 below the screen's centre.
      graph.push_back({x, m.y + 30 - 50 * Hash01(i, static_cast<int>(m.y), 4)});
    }
    c.Fill(Shape::Stroke(graph, 2.5f) & screen, Rgba::Hex(0x8af4ff, 0.7f));
  }
  // A shelf of flasks on the left.
  c.Fill(Shape::Rect({110, 1080}, {420, 1100}), Rgba::Hex(0x5a6a7a));
  const Rgba liquids[] = {Rgba::Hex(0x7ae87a), Rgba::Hex(0xff7ab0), Rgba::Hex(0x7ac8ff)};
  for (int i = 0; i < 3; ++i) {
    float x = 160 + i * 100.0f;
    Shape flask = Shape::Circle({x, 1040}, 36) | Shape::RoundRect({x, 985}, {12, 30}, 4);
    // The half-plane's normal points away from the side that is kept, so (0, -1) keeps what lies
    // below the surface at y = 1030.
    Shape liquid = flask & Shape::HalfPlane({0, 1030}, {0, -1});
    c.Fill(flask, Rgba{0.8f, 0.9f, 1, 0.18f});
    c.Fill(liquid, liquids[i].WithAlpha(0.55f));
    c.Fill(liquid, liquids[i].WithAlpha(0.15f), {50.0f, 1, Blend::Add});
    c.Fill(flask.Outline(2), Rgba{0.85f, 0.95f, 1, 0.35f});
  }
  // Floor with a hazard line.
  Shape floor = Shape::Rect({-10, 1560}, {kW + 10, kH + 10});
  c.Fill(floor, paint::Linear({0, 1560}, {0, kH}, Rgba::Hex(0x2a3444), Rgba::Hex(0x1a2030)));
  Shape hazard = Shape::Rect({-10, 1560}, {kW + 10, 1590});
  c.Fill(hazard, Rgba::Hex(0xb89a30));
  c.Fill(hazard & Shape(
                      [](Vec2 p) {
                        // Distance along the diagonal; dividing by the square root of 2 keeps it
                        // in true screen units. Stripes fill 11 to 33 of each 44, so dark and
                        // yellow are equally wide. At (0, 1575) u is about 1113.7 and m about
                        // 13.7, which gives -2.7, inside a dark stripe.
                        float u = (p.x + p.y) / 1.4142f;
                        float m = u - 44 * std::floor(u / 44);
                        return std::abs(m - 22) - 11;
                      },
                      Box::Infinite()),
         Rgba::Hex(0x2a2a30));
  Vignette(c, 0.6f);
}

// --- 4: alien world ----------------------------------------------------------------------------

Shape Ridge(float base, float amp, float scale, uint32_t seed) {
  // Ground below a noise curve: the value is negative, hence inside, where p.y is greater than the
  // crest height h. The vertical gap is longer than the true distance to a slope, so it is scaled
  // down by 0.7. Parameters are captured by value because the returned shape outlives this call.
  return Shape(
      [=](Vec2 p) {
        // The crest lies between base and base - amp for noise from 0 to 1; the bounding box
        // leaves 10 units above that, so raising amp needs no other change.
        float h = base - amp * Fbm({p.x / scale, 0.5f}, 3, seed);
        return (h - p.y) * 0.7f;
      },
      Box{{-10, base - amp - 10}, {kW + 10, kH + 10}});
}

void AlienWorld(Canvas& c) {
  c.Fill(kScreen, paint::LinearStops({0, 0}, {0, 1100},
                                     {{0, Rgba::Hex(0x1c1038)},
                                      {0.5f, Rgba::Hex(0x4a2270)},
                                      {0.85f, Rgba::Hex(0x8a3a8a)},
                                      {1, Rgba::Hex(0x3aa8a0)}}));
  for (int i = 0; i < 90; ++i) {
    Vec2 p{Hash01(i, 1, 21) * kW, Hash01(i, 2, 21) * 900};
    float r = 1.2f + 2.4f * Hash01(i, 3, 21);
    c.Fill(Shape::Circle(p, r), Rgba{1, 1, 1, 0.3f + 0.5f * Hash01(i, 4, 21)});
  }
  // Ringed planet and a small moon.
  Vec2 pl{800, 330};
  Shape planet = Shape::Circle(pl, 150);
  // The ring's far half goes behind the planet, its near half in front.
  Shape ring = Shape::Ellipse(pl, 260, 46).Outline(10);
  // The ring is cut through its centre while still level and both halves are then turned alike, so
  // the cut follows the tilted long axis and the halves meet on either side of the planet.
  Shape far = (ring & Shape::HalfPlane(pl, {0, 1})).Rotated(-0.3f, pl);
  Shape near = (ring & Shape::HalfPlane(pl, {0, -1})).Rotated(-0.3f, pl);
  c.Fill(far, Rgba::Hex(0xe8b0ff, 0.45f));
  c.Fill(planet,
         paint::Linear(pl - Vec2{100, 120}, pl + Vec2{100, 120}, Rgba::Hex(0xd890c0), Rgba::Hex(0x5a2a6a)));
  // The stripes take the ring's tilt and pivot, so planet and ring appear to share one axis.
  c.Fill(planet & Shape::StripesY(44, 14, 300).Rotated(-0.3f, pl), Rgba{1, 1, 1, 0.08f});
  c.Fill(near, Rgba::Hex(0xe8b0ff, 0.6f));
  Vec2 mn{210, 520};
  c.Fill(Shape::Circle(mn, 54),
         paint::Linear(mn - Vec2{40, 40}, mn + Vec2{40, 40}, Rgba::Hex(0xc8f0e0), Rgba::Hex(0x5a8a8a)));
  c.Fill(Shape::Circle(mn + Vec2{14, -8}, 12) | Shape::Circle(mn + Vec2{-18, 16}, 8), Rgba{0, 0, 0, 0.12f});
  // Rolling ridges, lighter far away.
  c.Fill(Ridge(1080, 200, 260, 3), Rgba::Hex(0x5a2a7a));
  c.Fill(Ridge(1300, 220, 200, 4), Rgba::Hex(0x42205e));
  c.Fill(Ridge(1560, 240, 170, 5), Rgba::Hex(0x2e1646));
  // Glowing mushrooms and crystals on the near ridge.
  for (int i = 0; i < 7; ++i) {
    float x = 70 + i * 156.0f + 40 * Hash01(i, 5, 2);
    // At least 1680, well below the near ridge's lowest crest of 1560, so that the plants stand on
    // ground and not against the sky.
    float y = 1560 + 120 + 200 * Hash01(i, 6, 2);
    float s = 0.7f + 0.6f * Hash01(i, 7, 2);
    if (i % 2 == 0) {
      Shape stalk = Shape::Tapered({x, y}, {x + 6 * s, y - 80 * s}, 10 * s, 7 * s);
      Shape cap =
          Shape::Ellipse({x + 6 * s, y - 84 * s}, 48 * s, 26 * s) & Shape::HalfPlane({0, y - 80 * s}, {0, 1});
      c.Fill(stalk, Rgba::Hex(0xc8b8e0, 0.8f));
      // The glow is painted before the solid cap, which leaves it visible just around the cap's
      // outline.
      c.Fill(cap, Rgba::Hex(0x6affd0, 0.25f), {60.0f * s, 1, Blend::Add});
      c.Fill(cap, Rgba::Hex(0x5ae8c0));
      c.Fill(cap & (Shape::Circle({x - 14 * s, y - 94 * s}, 6 * s) |
                    Shape::Circle({x + 24 * s, y - 96 * s}, 5 * s)),
             Rgba{1, 1, 1, 0.5f});
    } else {
      for (int k = -1; k <= 1; ++k) {
        // Three crystals 22 * s apart and 24 * s wide at the foot, so neighbours overlap slightly.
        // The middle one is 110 * s tall; the outer two are 70 * s and lean outwards.
        Vec2 b{x + k * 22 * s, y};
        Shape crystal = Shape::Polygon(
            {b + Vec2{-12 * s, 0}, b + Vec2{k * 20 * s, -(110 - std::abs(k) * 40) * s}, b + Vec2{12 * s, 0}});
        c.Fill(crystal, Rgba::Hex(0xff7ad8, 0.2f), {40.0f * s, 1, Blend::Add});
        c.Fill(crystal,
               paint::Linear(b - Vec2{12, 0}, b + Vec2{12, 0}, Rgba::Hex(0xffa8e8), Rgba::Hex(0xb04aa8)));
      }
    }
  }
  Vignette(c, 0.6f);
}

}  // namespace

namespace {

// --- splash ------------------------------------------------------------------------------------

// Letters as strokes in a box of the given width and height, top-left at the origin.
std::vector<std::vector<Vec2>> LetterStrokes(char ch, float w, float h) {
  // Each inner list is one pen stroke. Just the seven letters below are known; another character
  // yields no strokes, yet WordMark still reserves its width. A new title may therefore need new
  // cases here.
  switch (ch) {
    case 'V':
      return {{{0, 0}, {w / 2, h}, {w, 0}}};
    case 'E':
      return {{{w, 0}, {0, 0}, {0, h}, {w, h}}, {{0, h / 2}, {w * 0.8f, h / 2}}};
    case 'L':
      return {{{0, 0}, {0, h}, {w, h}}};
    case 'M':
      return {{{0, h}, {0, 0}, {w / 2, h * 0.62f}, {w, 0}, {w, h}}};
    case 'O':
      return {ArcPoints({w / 2, h / 2}, w / 2, h / 2, 0, 2 * kPi, 40)};
    case 'R': {
      // Up the stem, along the top, round a half-ellipse and back to the stem at 0.54 of the
      // height, in a single stroke; the leg is a second one.
      std::vector<Vec2> bowl = {{0, h}, {0, 0}, {w * 0.5f, 0}};
      AppendPoints(bowl, ArcPoints({w * 0.5f, h * 0.27f}, w * 0.45f, h * 0.27f, -kPi / 2, kPi / 2, 16));
      bowl.push_back({0, h * 0.54f});
      return {bowl, {{w * 0.45f, h * 0.54f}, {w, h}}};
    }
    case 'A':
      // The crossbar stops 0.07 * w short of the centre lines of the legs. For the splash title
      // that is about 7 units, which the stroke of 19 covers.
      return {{{0, h}, {w / 2, 0}, {w, h}}, {{w * 0.24f, h * 0.66f}, {w * 0.76f, h * 0.66f}}};
    default:
      return {};
  }
}

// Works in two passes, because the starting x and the arch depend on the total width. For
// "VELMORA" at height 132 and stroke 19 the letters add up to 673.2 and six gaps of 42 to 252, so
// the word is 925.2 wide and starts at x = 77.4.
Shape WordMark(const char* text, Vec2 centre, float height, float stroke, float arc) {
  struct Glyph {
    char ch;
    float w;
  };
  std::vector<Glyph> glyphs;
  float total = 0;
  const float gap = stroke * 2 + 4;
  for (const char* p = text; *p; ++p) {
    float w = height * (*p == 'M' ? 0.92f : *p == 'O' ? 0.82f : *p == 'V' || *p == 'A' ? 0.78f : 0.6f);
    glyphs.push_back({*p, w});
    total += w;
  }
  total += gap * (glyphs.size() - 1);
  Shape word;
  float x = centre.x - total / 2;
  bool first = true;
  for (const Glyph& g : glyphs) {
    float mid = x + g.w / 2;
    float u = (mid - centre.x) / (total / 2);
    // Letters sit on a gentle arch, each turned to follow it.
    Vec2 origin{x, centre.y - height / 2 + arc * u * u};
    // The arch is arc * u * u, and this is the angle of its slope at the letter's middle. For the
    // first V u is about -0.89, which puts it 27 units lower than the centre of the arch and turns
    // it by -0.13 radians.
    float angle = std::atan(2 * arc * u / (total / 2));
    for (auto& pts : LetterStrokes(g.ch, g.w, height)) {
      for (Vec2& q : pts) q = q + origin;
      // All strokes of a letter turn about the middle of its box, so they stay joined.
      Shape s = Shape::Stroke(pts, stroke).Rotated(angle, origin + Vec2{g.w / 2, height / 2});
      word = first ? s : (word | s);
      first = false;
    }
    x += g.w + gap;
  }
  return word;
}

void SplashSky(Canvas& c) {
  c.Fill(kScreen, paint::LinearStops({0, 0}, {0, 1200},
                                     {{0, Rgba::Hex(0x2e2068)},
                                      {0.45f, Rgba::Hex(0x7a3f98)},
                                      {0.8f, Rgba::Hex(0xe0708a)},
                                      {1, Rgba::Hex(0xffb27a)}}));
  // Sunburst behind the title.
  Vec2 o{540, 540};
  // Rays start every 20 degrees and are 10 degrees wide, so rays and gaps are equal.
  for (int i = 0; i < 18; ++i) {
    float a = i * 2 * kPi / 18;
    c.Fill(Shape::Polygon({o, o + Polar(a, 2200), o + Polar(a + kPi / 18, 2200)}), Rgba{1, 0.9f, 0.8f, 0.06f},
           {4.0f});
  }
  Glow(c, o, 260, Rgba::Hex(0xffd8a0, 0.35f));
  for (int i = 0; i < 50; ++i) {
    Vec2 p{Hash01(i, 1, 55) * kW, Hash01(i, 2, 55) * 900};
    Shape st = Shape::Star(p, 4, 5 + 7 * Hash01(i, 3, 55), 1.6f, 0);
    c.Fill(st, Rgba{1, 1, 0.9f, 0.3f + 0.5f * Hash01(i, 4, 55)});
  }
  // Far skyline of the prison.
  Rgba far = Rgba::Hex(0x4a2e66);
  // Most of this strip ends up behind the wall: DrawSplash paints its coping from y = 1020, which
  // leaves the top 10 units in view.
  c.Fill(Shape::Rect({-10, 1010}, {kW + 10, 1200}), far);
  for (float x : {110.0f, 970.0f}) {
    c.Push();
    // Translate comes before Scale so that the position is in screen units. The tower is drawn
    // with its foot at the origin, which lands at 1030, inside the strip; Pop keeps the scale from
    // reaching the next drawing.
    c.Translate({x, 1030});
    c.Scale(0.62f);
    Watchtower(c, 0, 0, far, Rgba::Hex(0xffd080, 0.85f));
    c.Pop();
  }
}

// Fills any given shape, here the wall with its windows already cut out, with staggered stones,
// then lays a violet tint over it that grows from 0.1 to 0.5 alpha towards the bottom.
void StoneWall(Canvas& c, const Shape& wall) {
  c.Fill(wall, [](Vec2 p, float) {
    const float bw = 150, bh = 74;
    float row = std::floor(p.y / bh);
    float shift = (static_cast<int>(row) & 1) ? bw * 0.5f : 0.0f;
    float col = std::floor((p.x + shift) / bw);
    float mx = p.x + shift - bw * col, my = p.y - bh * row;
    float edge = std::min(std::min(mx, bw - mx), std::min(my, bh - my));
    float v = Hash01(static_cast<int>(col), static_cast<int>(row), 61);
    Rgba stone = MixColor(Rgba::Hex(0x8a8ca0), Rgba::Hex(0xa2a4b6), v);
    stone = stone.Scaled(0.94f + 0.1f * ValueNoise(p / 14.0f, 8));
    // The top edge of each stone is lightened and the next line darkens its bottom edge, which
    // makes the blocks look raised.
    stone = MixColor(stone, Lighter(stone, 0.18f), SmoothStep(12, 2, my) * 0.7f);
    stone = MixColor(stone, Darker(stone, 0.2f), SmoothStep(bh - 14, bh - 2, my) * 0.7f);
    return MixColor(Rgba::Hex(0x4a4658), stone, SmoothStep(2.5f, 6.0f, edge));
  });
  c.Fill(wall,
         paint::Linear({0, 1040}, {0, kH}, Rgba{0.2f, 0.1f, 0.3f, 0.1f}, Rgba{0.1f, 0.05f, 0.15f, 0.5f}));
}

// One cell of the splash. The x is the window's centre, and clothes goes both to the figure and to
// the hands drawn later, so the two match.
struct Window {
  float x;
  int race;
  Gender gender;
  Rgba clothes;
};

}  // namespace

// Covers the whole canvas, so call it before drawing anything else. Theme 0 and any number outside
// 1 to 4 give the prison yard.
void DrawBackground(Canvas& c, int theme) {
  HalfSize(c, [theme](Canvas& h) {
    switch (theme) {
      case 1:
        BikerBar(h);
        break;
      case 2:
        ShipDeck(h);
        break;
      case 3:
        Lab(h);
        break;
      case 4:
        AlienWorld(h);
        break;
      default:
        PrisonYard(h);
        break;
    }
  });
}

// The order creates the depth: occupants go in before the wall, whose openings trim them, and bars
// and fists go on after it.
void DrawSplash(Canvas& c) {
  HalfSize(c, SplashSky);
  const float top = 1120, bottom = 1630, half = 150;
  const Window windows[] = {{190, 0, Gender::Male, Rgba::Hex(0xf58231)},
                            {540, 4, Gender::Female, Rgba::Hex(0x3cc0a8)},
                            {890, 2, Gender::Male, Rgba::Hex(0x4f72e0)}};
  Shape holes;
  for (int i = 0; i < 3; ++i) {
    Shape w = Shape::RoundRect({windows[i].x, (top + bottom) / 2}, {half, (bottom - top) / 2}, 40);
    holes = i == 0 ? w : (holes | w);
  }
  // Cell interiors and their occupants.
  for (const Window& w : windows) {
    // Must have the same geometry as the openings gathered in holes above, or the cell's edges
    // would show beside the cut in the wall.
    Shape hole = Shape::RoundRect({w.x, (top + bottom) / 2}, {half, (bottom - top) / 2}, 40);
    c.Fill(hole, paint::Linear({0, top}, {0, bottom}, Rgba::Hex(0x2a2038), Rgba::Hex(0x120e1c)));
    c.Fill(Shape::Circle({w.x, top + 150}, 90) & hole, Rgba::Hex(0xffc88a, 0.18f), {140.0f, 1, Blend::Add});
    c.Push();
    // Half of the figure's width at scale 1.9 is 0.95 * kPrisonerWidth, so this centres it on the
    // window. It reaches 157.7 units to each side while the opening has 150, and the wall painted
    // later hides the excess.
    c.Translate({w.x - kPrisonerWidth * 0.95f, top + 44});
    c.Scale(1.9f);
    DrawPrisoner(c, w.race, w.gender, w.clothes);
    c.Pop();
  }
  // The wall in front, with the windows cut out.
  Shape wall = Shape::Rect({-10, 1060}, {kW + 10, kH + 10}) - holes;
  c.Shadow(Shape::Rect({-10, 1040}, {kW + 10, 1060}), {0, -6}, 30, 0.4f);
  c.Fill(Shape::Rect({-10, 1024}, {kW + 10, 1060}),
         paint::Linear({0, 1024}, {0, 1060}, Rgba::Hex(0xb8bacb), Rgba::Hex(0x6e7084)));
  c.Fill(Shape::Rect({-10, 1020}, {kW + 10, 1026}), kInk);
  StoneWall(c, wall);
  c.Fill(holes.Offset(12) - holes, kInk);
  // Repaints the outer 7 units of the 12-unit ink rim in grey, leaving a 5-unit dark line next to
  // the opening.
  c.Fill(holes.Offset(12) - holes.Offset(5), Rgba::Hex(0x6a6c80));
  // The opening less its shrunken copy is a band 22 wide inside the edge; painted over the
  // occupants, it sets them back behind the wall.
  c.Fill(holes - holes.Offset(-22), Rgba{0, 0, 0, 0.35f}, {20.0f});
  // Bars, with the prisoners' hands round two of them.
  for (const Window& w : windows) {
    for (int k = -2; k <= 2; ++k) {
      // Without a middle bar the occupant's face stays clear; the others stand 68 and 136 units
      // from the centre.
      if (k == 0) continue;
      float x = w.x + (k * 68.0f);
      Shape bar = Shape::RoundRect({x, (top + bottom) / 2}, {9, (bottom - top) / 2 + 4}, 9);
      c.Fill(bar.Offset(4), kInk);
      c.Fill(bar, paint::LinearStops(
                      {x - 9, 0}, {x + 9, 0},
                      {{0, Rgba::Hex(0x3a3e4a)}, {0.35f, Rgba::Hex(0xa8b0c0)}, {1, Rgba::Hex(0x3a3e4a)}}));
    }
    Shape cross = Shape::RoundRect({w.x, top + 70}, {half + 2, 9}, 9);
    c.Fill(cross.Offset(4), kInk);
    c.Fill(cross, paint::Linear({0, top + 61}, {0, top + 79}, Rgba::Hex(0xa8b0c0), Rgba::Hex(0x3a3e4a)));
    Rgba skin = PrisonerHand(w.race, w.clothes);
    for (float s : {-1.0f, 1.0f}) {
      // The same 68 units as the inner bars, and drawn after them, so the fists seem to close
      // round the metal. Change both numbers together.
      Vec2 hand{w.x + s * 68, top + 350};
      Shape fist = Shape::RoundRect(hand, {19, 16}, 12);
      Inked(c, fist, ToonFor(fist, skin, 5), 5);
      for (float dy : {-5.0f, 5.0f})
        c.Fill(Shape::Capsule(hand + Vec2{-12, dy}, hand + Vec2{12, dy}, 1.3f), Darker(skin, 0.25f));
    }
    // Stone sill.
    Shape sill = Shape::RoundRect({w.x, bottom + 20}, {half + 36, 22}, 10);
    // The sill starts at 1628, just above the opening's lower edge at 1630, and so covers the bar
    // ends, which reach a few units below it.
    c.Fill(sill.Translated({0, 8}), Rgba{0, 0, 0, 0.35f}, {16.0f});
    Inked(c, sill, paint::Linear({0, bottom - 2}, {0, bottom + 42}, Rgba::Hex(0xc8cad8), Rgba::Hex(0x7a7c90)),
          5);
  }
  // Cobbles at the foot of the wall.
  Shape ground = Shape::Rect({-10, 1740}, {kW + 10, kH + 10});
  c.Fill(ground, paint::Linear({0, 1740}, {0, kH}, Rgba::Hex(0x3a3048), Rgba::Hex(0x211a2c)));
  for (int i = 0; i < 60; ++i) {
    Vec2 p{Hash01(i, 1, 71) * kW, 1770 + Hash01(i, 2, 71) * 140};
    c.Fill(Shape::Ellipse(p, 34 + 16 * Hash01(i, 3, 71), 12), Rgba{1, 1, 1, 0.05f});
  }
  // Drawn last in this group to hide the join between wall and ground at 1740.
  c.Fill(Shape::Rect({-10, 1736}, {kW + 10, 1746}), Rgba::Hex(0x1a1424));

  // Title.
  Shape word = WordMark("VELMORA", {540, 520}, 132, 19, 34).Baked(1.0f, 60.0f);
  // The title is stacked from the widest layer inwards, so each later fill leaves a rim of the one
  // before: 10 units of ink between the offsets 16 and 6, then 6 units of white round the gold
  // face. The brown copy, 14 lower, gives thickness.
  c.Shadow(word.Offset(16), {0, 26}, 34, 0.45f, Rgba::Hex(0x1a0c2a));
  c.Fill(word.Offset(16).Translated({0, 14}), Rgba::Hex(0x5a2412));
  c.Fill(word.Offset(16), kInk);
  c.Fill(word.Offset(6), Rgba::Hex(0xffffff));
  c.Fill(word, paint::LinearStops(
                   {0, 440}, {0, 620},
                   {{0, Rgba::Hex(0xfff4b8)}, {0.45f, Rgba::Hex(0xffcf3a)}, {1, Rgba::Hex(0xf0781c)}}));
  // Subtracting a copy moved down leaves a thin strip along upper edges as a highlight; the next
  // line moves the copy up and shades the lower edges.
  c.Fill(word - word.Translated({0, 6}), Rgba{1, 1, 1, 0.7f});
  c.Fill(word - word.Translated({0, -7}), Rgba{0.6f, 0.2f, 0.0f, 0.35f});
  // Little key under the title, for the prison touch.
  Vec2 k{540, 700};
  // The shaft begins at x = 494, on the centre line of the ring (470 + 24), so that the parts join
  // without a gap.
  Shape key = Shape::Ring(k - Vec2{70, 0}, 24, 9) | Shape::Capsule(k - Vec2{46, 0}, k + Vec2{76, 0}, 9) |
              Shape::Rect(k + Vec2{40, 0}, k + Vec2{52, 30}) | Shape::Rect(k + Vec2{62, 0}, k + Vec2{74, 24});
  c.Shadow(key.Offset(6), {0, 8}, 12, 0.4f);
  Inked(c, key, paint::Linear(k - Vec2{0, 30}, k + Vec2{0, 30}, Rgba::Hex(0xfff0a0), Rgba::Hex(0xd8901c)), 6);
  Vignette(c, 0.35f);
}

}  // namespace artgen
