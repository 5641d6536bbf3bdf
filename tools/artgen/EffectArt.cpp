/*
 * Paints the bold badge pictures: one gate emblem per race, a raised hammer and a starburst.
 * DrawGate picks a painter by number, and each painter lays down a shadow or glow first, then ink,
 * fill and highlights, so the order of the calls is the stacking order. Shapes sit at fixed
 * coordinates, centred near (160, 160) for gates, (96, 96) for the hammer and (192, 192) for the
 * burst. Padlock alone is built round its own origin, because it serves both as a full emblem and
 * as a small part of the chains.
 */
#include "EffectArt.h"

#include "Style.h"

namespace artgen {

namespace {

constexpr float kInkW = 7;
const Rgba kGold = Rgba::Hex(0xf0bd45);
const Rgba kSteel = Rgba::Hex(0xaab6c4);
const Rgba kIron = Rgba::Hex(0x5a6270);

Paint Metallic(Vec2 top, Vec2 bottom, Rgba base) {
  return paint::LinearStops(
      top, bottom,
      {{0, Lighter(base, 0.45f)}, {0.45f, base}, {0.55f, Darker(base, 0.12f)}, {1, Darker(base, 0.3f)}});
}

// Ink, fill and a drop shadow in one go, for the big bold badge shapes.
void Badge(Canvas& c, const Shape& s, const Paint& p, float ink = kInkW) {
  // The shadow is cast from the shape grown by the ink width, so it matches the outlined
  // silhouette. Cast from s alone, it would be partly lost behind the ink.
  c.Shadow(s.Offset(ink), {0, 8}, 16, 0.35f);
  Inked(c, s, p, ink);
}

// Ink widths are in local units and shrink with scale, 7 becoming 3.85 at 0.55, while shadow
// offset and blur are in pixels and stay the same. The box is painted after the shackle to hide
// the ends of its legs. Push and Pop keep the transform from leaking into the caller's drawing.
void Padlock(Canvas& c, Vec2 at, float scale, Rgba body) {
  c.Push();
  c.Translate(at);
  c.Scale(scale);
  Shape shackle = Shape::Arc({0, -40}, 58, kPi, 2 * kPi, 17) | Shape::Capsule({-58, -40}, {-58, 10}, 17) |
                  Shape::Capsule({58, -40}, {58, 10}, 17);
  Badge(c, shackle, Metallic({0, -115}, {0, 10}, kSteel));
  c.Fill(Shape::Arc({0, -40}, 58, kPi * 1.1f, kPi * 1.45f, 4), Rgba{1, 1, 1, 0.6f});
  Shape box = Shape::RoundRect({0, 50}, {92, 72}, 26);
  Badge(c, box, ToonFor(box, body, 14));
  Sheen(c, box, Shape::Ellipse({-34, 8}, 44, 16).Rotated(-0.25f, {-34, 8}), 0.45f);
  c.Fill(box - box.Offset(-9), Rgba{0, 0, 0, 0.12f});
  Shape hole =
      Shape::Circle({0, 36}, 15) | Shape::Polygon({{-9, 40}, {9, 40}, {14, 86}, {-14, 86}}).Offset(2);
  c.Fill(hole.Offset(3), Darker(body, 0.45f));
  c.Fill(hole, kInk);
  for (Vec2 p : {Vec2{-70, -4}, Vec2{70, -4}, Vec2{-70, 104}, Vec2{70, 104}}) {
    c.Fill(Shape::Circle(p, 6), Darker(body, 0.35f));
    c.Fill(Shape::Circle(p - Vec2{1.5f, 1.5f}, 2.5f), Rgba{1, 1, 1, 0.6f});
  }
  c.Pop();
}

void ChainLine(Canvas& c, Vec2 a, Vec2 b, Rgba metal) {
  Vec2 dir = Normalize(b - a);
  float len = Length(b - a);
  float angle = std::atan2(dir.y, dir.x);
  const float step = 34;
  // Links sit every 34 pixels from a, both ends counted, and what is left over stays bare. Chains
  // passes 282 rather than 280 for this reason: 242 * 1.414 = 342.2 gives n = 10 and eleven links,
  // while 240 * 1.414 = 339.4 would give n = 9 and a visibly short chain.
  int n = static_cast<int>(len / step);
  for (int i = 0; i <= n; ++i) {
    Vec2 p = a + dir * (step * i);
    if (i % 2 == 0) {
      // A link seen face on: an oval ring.
      Shape ring =
          (Shape::RoundRect(p, {27, 15}, 15) - Shape::RoundRect(p, {17, 5.5f}, 5.5f)).Rotated(angle, p);
      // The ring is turned with the chain but its gradient stays upright, so links on both
      // diagonals are lit from above.
      Inked(c, ring, Metallic(p - Vec2{0, 20}, p + Vec2{0, 20}, metal), 5);
    } else {
      // A link seen edge on.
      Shape bar = Shape::Capsule(p - dir * 22, p + dir * 22, 7);
      Inked(c, bar, Metallic(p - Vec2{0, 10}, p + Vec2{0, 10}, Darker(metal, 0.05f)), 5);
      c.Fill(Shape::Capsule(p - dir * 16 + Vec2{0, -2}, p + dir * 16 + Vec2{0, -2}, 1.8f),
             Rgba{1, 1, 1, 0.5f});
    }
  }
}

void Chains(Canvas& c) {
  c.Shadow(Shape::Capsule({40, 40}, {280, 280}, 18) | Shape::Capsule({280, 40}, {40, 280}, 18), {0, 8}, 18,
           0.3f);
  ChainLine(c, {40, 40}, {282, 282}, kSteel);
  ChainLine(c, {280, 40}, {38, 282}, kSteel);
  Padlock(c, {160, 172}, 0.55f, Rgba::Hex(0x6c7888));
}

void Anchor(Canvas& c) {
  const Rgba metal = kGold;
  Shape ring = Shape::Ring({160, 48}, 22, 9);
  Shape shank = Shape::RoundRect({160, 168}, {15, 112}, 12);
  Shape stock = Shape::Capsule({96, 92}, {224, 92}, 12);
  Shape arms = Shape::Arc({160, 168}, 104, kPi * 0.16f, kPi * 0.84f, 14);
  auto fluke = [](Vec2 tip, Vec2 base, Vec2 side) {
    return Shape::Polygon({tip, base + side, base - side}).Offset(4);
  };
  // These repeat the centre, radius and angles of arms, so a change to one must be made in both or
  // the flukes come loose. The right end is 160 + 91.1, 168 + 50.1, about (251, 218), with y
  // running down.
  Vec2 endR = Vec2{160, 168} + Polar(kPi * 0.16f, 104), endL = Vec2{160, 168} + Polar(kPi * 0.84f, 104);
  Shape flukes = fluke(endR + Vec2{14, -46}, endR + Vec2{-2, 6}, {22, 6}) |
                 fluke(endL + Vec2{-14, -46}, endL + Vec2{2, 6}, {22, -6});
  Shape crown = Shape::Circle({160, 272}, 20);
  // The parts are joined before inking so that one outline runs round the whole anchor and none
  // shows where they overlap.
  Shape all = ring | shank | stock | arms | flukes | crown;
  c.Shadow(all.Offset(kInkW), {0, 8}, 16, 0.35f);
  c.Fill(all.Offset(kInkW), kInk);
  Paint p = Metallic({120, 30}, {200, 300}, metal);
  c.Fill(all, p);
  c.Fill(all - all.Offset(-6), Rgba{0, 0, 0, 0.15f});
  // Shine down the shank and round the ring.
  c.Fill(Shape::Capsule({154, 110}, {154, 240}, 3.5f), Rgba{1, 1, 1, 0.55f});
  c.Fill(Shape::Arc({160, 48}, 22, kPi * 1.1f, kPi * 1.5f, 3), Rgba{1, 1, 1, 0.6f});
  // A rope wound round the shank.
  for (int i = 0; i < 5; ++i) {
    float y = 120 + i * 14.0f;
    Shape turn = Shape::Capsule({140, y + 6}, {180, y - 4}, 6);
    Inked(c, turn, ToonFor(turn, Rgba::Hex(0xd8c08a), 3), 3);
  }
}

void Gear(Canvas& c) {
  const Vec2 ctr{160, 160};
  // One tooth, tested in the frame of the two nearest teeth: a 12-toothed outline at the cost of one.
  const int teeth = 12;
  const float step = 2 * kPi / teeth;
  Shape tooth = Shape::Polygon({Polar(-step * 0.30f, 112), Polar(-step * 0.18f, 138),
                                Polar(step * 0.18f, 138), Polar(step * 0.30f, 112), Polar(0, 100)})
                    .Offset(4);
  Shape ring = Shape(
      [tooth, step, ctr](Vec2 p) {
        Vec2 q = p - ctr;
        // Turn the point back into the first sector, then test it against the tooth on either side.
        float k = std::floor(std::atan2(q.y, q.x) / step);
        // floor also handles the negative angles atan2 returns, so local always falls between 0
        // and 30 degrees. A point at 50 degrees has k = 1 and turns to 20. It is tested there and
        // again at -10, against the tooth at the sector's far side, and the smaller distance joins
        // the two. The box of 146 must contain the teeth, which reach 138 + 4 = 142.
        Vec2 local = artgen::Rotate(q, -k * step);
        return std::min(tooth.Distance(local), tooth.Distance(artgen::Rotate(local, -step)));
      },
      Box::Around(ctr, {146, 146}));
  Shape body = ring | Shape::Circle(ctr, 114);
  Shape holes = Shape::Circle(ctr, 30);
  for (int i = 0; i < 5; ++i) holes = holes | Shape::Circle(ctr + Polar(2 * kPi * i / 5 - kPi / 2, 72), 20);
  Shape gear = body - holes;
  c.Shadow(gear.Offset(kInkW), {0, 8}, 16, 0.35f);
  c.Fill(gear.Offset(kInkW), kInk);
  c.Fill(gear, paint::LinearStops({80, 20}, {240, 300},
                                  {{0, Lighter(kSteel, 0.5f)}, {0.5f, kSteel}, {1, Darker(kSteel, 0.35f)}}));
  c.Fill(Shape::Ring(ctr, 100, 3) & gear, Rgba{0, 0, 0, 0.15f});
  c.Fill(Shape::Ring(ctr, 46, 3) & gear, Rgba{0, 0, 0, 0.15f});
  c.Fill(gear - gear.Offset(-6), Rgba{0, 0, 0, 0.12f});
  Sheen(c, gear, Shape::Ellipse({110, 90}, 60, 24).Rotated(-0.7f, {110, 90}), 0.35f);
  // Hub bolt.
  Shape hub = Shape::Circle(ctr, 22);
  // The gear's ink also grows 7 into its holes, leaving radius 23 open in the centre one. The hub
  // with its ink reaches 27 and closes it, while the five outer holes stay open.
  Inked(c, hub, Metallic(ctr - Vec2{0, 22}, ctr + Vec2{0, 22}, Rgba::Hex(0xf0bd45)), 5);
  std::vector<Vec2> hex;
  for (int i = 0; i < 6; ++i) hex.push_back(ctr + Polar(kPi / 6 + i * kPi / 3, 11));
  c.Fill(Shape::Polygon(hex), Darker(kGold, 0.35f));
}

void Saucer(Canvas& c) {
  // Tractor beam under the ship.
  Shape beam = Shape::Polygon({{116, 196}, {204, 196}, {272, 316}, {48, 316}});
  c.Fill(beam, paint::Linear({0, 196}, {0, 316}, Rgba::Hex(0xb8ffda, 0.65f), Rgba::Hex(0xb8ffda, 0.0f)),
         {12.0f});
  for (float y : {236.0f, 272.0f}) {
    // Follows the beam's slanted side, which widens from 44 to 112 over 120 pixels, so the rings
    // just touch its edges: 66.4 at y = 236.
    float half = 44 + (y - 196) * 0.56f;
    c.Fill(Shape::Ellipse({160, y}, half, 7).Outline(1.6f), Rgba::Hex(0xeafff4, 0.35f), {3.0f});
  }
  // The flat cut at y = 162 never shows, because the hull is painted later and its top edge lies
  // above the cut across the dome's whole width.
  Shape dome = Shape::Ellipse({160, 128}, 64, 60) & Shape::HalfPlane({0, 162}, {0, 1});
  Shape hull = Shape::Ellipse({160, 180}, 146, 34);
  Shape skirt = Shape::Ellipse({160, 198}, 74, 18);
  c.Shadow(hull.Offset(kInkW) | dome.Offset(kInkW), {0, 8}, 16, 0.3f);
  Inked(c, skirt, Metallic({0, 182}, {0, 216}, Rgba::Hex(0x7c6aa8)), kInkW);
  // A small pilot in the dome.
  c.Fill(dome.Offset(kInkW), kInk);
  c.Fill(dome, paint::Linear({0, 68}, {0, 162}, Rgba::Hex(0xc4f6ff), Rgba::Hex(0x5bb8d8)));
  Shape head = Shape::Ellipse({160, 120}, 30, 27);
  for (float s : {-1.0f, 1.0f}) {
    auto stalk = QuadPoints({160 + s * 10, 96}, {160 + s * 14, 84}, {160 + s * 22, 80}, 8);
    c.Fill(Shape::Stroke(stalk, 4.5f), kInk);
    c.Fill(Shape::Stroke(stalk, 2.0f), Rgba::Hex(0x86c45e));
    Inked(c, Shape::Circle({160 + s * 23, 80}, 4.5f), Rgba::Hex(0xe8f55a), 3);
  }
  Inked(c, head, ToonFor(head, Rgba::Hex(0x98d66e), 6), 4);
  for (float s : {-1.0f, 1.0f}) {
    Vec2 e{160 + s * 12, 122};
    c.Fill(Shape::Ellipse(e, 7.5f, 10).Rotated(-s * 0.45f, e), kInk);
    c.Fill(Shape::Circle(e + Vec2{s * 1.5f + 2, -4}, 2.6f), Rgba{1, 1, 1, 1});
  }
  c.Fill(Shape::Arc({160, 133}, 6, 0.4f, kPi - 0.4f, 1.8f), kInk);
  c.Fill(Shape::Ellipse({132, 100}, 14, 26).Rotated(0.55f, {132, 100}) & dome, Rgba{1, 1, 1, 0.5f}, {4.0f});
  Inked(c, hull,
        paint::LinearStops({0, 146}, {0, 214},
                           {{0, Rgba::Hex(0xe6e0ff)},
                            {0.45f, Rgba::Hex(0xa99ad6)},
                            {0.55f, Rgba::Hex(0x8a78c0)},
                            {1, Rgba::Hex(0x5d4c94)}}),
        kInkW);
  c.Fill(Shape::Ellipse({160, 170}, 126, 10) & hull, Rgba{1, 1, 1, 0.35f}, {5.0f});
  // Running lights round the rim.
  for (int i = 0; i < 7; ++i) {
    float x = 70 + i * 30.0f;
    float u = (x - 160) / 146;
    // Places each light 45 percent of the way from the hull's centre line to its lower edge, so
    // the row curves with the rim: 195.3 in the middle, about 192 at the ends.
    float y = 180 + 34 * std::sqrt(std::max(0.0f, 1 - u * u)) * 0.45f;
    Rgba col = (i % 2 == 0) ? Rgba::Hex(0xfff27a) : Rgba::Hex(0x7affd4);
    c.Fill(Shape::Circle({x, y}, 7), col.WithAlpha(0.7f), {14.0f, 1, Blend::Add});
    Inked(c, Shape::Circle({x, y}, 6), col, 3);
  }
}

}  // namespace

void DrawGate(Canvas& c, int race) {
  switch (race) {
    case 1:
      Chains(c);
      break;
    case 2:
      Anchor(c);
      break;
    case 3:
      Gear(c);
      break;
    case 4:
      Saucer(c);
      break;
    default:
      Padlock(c, {160, 180}, 1.0f, kGold);
      break;
  }
}

void DrawHammer(Canvas& c) {
  c.Push();
  c.Translate({96, 96});
  c.Rotate(-0.62f);
  // Drawn upright about the centre, then tilted as if raised to strike.
  Shape handle = Shape::RoundRect({0, 30}, {10, 58}, 9);
  Shape head = Shape::RoundRect({0, -44}, {56, 24}, 9);
  Shape collar = Shape::RoundRect({0, -16}, {14, 8}, 4);
  // The shadow's offset is in pixels and is not turned with the hammer, so it still falls straight
  // down.
  c.Shadow((handle | head).Offset(5), {0, 5}, 10, 0.35f);
  Rgba wood = Rgba::Hex(0xb0743a);
  Inked(
      c, handle,
      paint::Grain(paint::Linear({-10, 0}, {10, 0}, Lighter(wood, 0.25f), Darker(wood, 0.25f)), 5, 0.12f, 3),
      5);
  for (float y : {58.0f, 68.0f, 78.0f})
    c.Fill(Shape::Rect({-10, y - 2.5f}, {10, y + 2.5f}) & handle, Rgba::Hex(0x6b2f2f));
  Inked(c, collar, Metallic({0, -24}, {0, -8}, kIron), 4);
  Inked(c, head, Metallic({0, -68}, {0, -20}, kSteel), 5);
  // Striking faces are a shade darker, with a bright bevel along the top.
  for (float s : {-1.0f, 1.0f}) {
    Shape face = Shape::RoundRect({s * 50, -44}, {6, 24}, 5) & head;
    c.Fill(face, Rgba{0, 0, 0, 0.18f});
  }
  c.Fill(Shape::Capsule({-44, -60}, {40, -60}, 3.0f), Rgba{1, 1, 1, 0.6f});
  c.Pop();
}

void DrawBurst(Canvas& c) {
  const Vec2 ctr{192, 192};
  // Glow.
  c.Fill(Shape::Circle(ctr, 110), Rgba::Hex(0xfff2a0, 0.55f), {150.0f});
  // Rays of two lengths.
  for (int i = 0; i < 16; ++i) {
    float a = 2 * kPi * i / 16 + 0.1f;
    float len = (i % 2 == 0) ? 182 : 130;
    float half = (i % 2 == 0) ? 0.075f : 0.06f;
    // The blunt inner ends at radius 36 are hidden by the star, whose notches lie at 44. The
    // paint's radius is the ray's own length, so long and short rays both fade to nothing at their
    // tips.
    Shape ray = Shape::Polygon({ctr + Polar(a - half, 36), ctr + Polar(a, len), ctr + Polar(a + half, 36)});
    c.Fill(ray, paint::Radial(ctr, len, Rgba::Hex(0xffffff, 1.0f), Rgba::Hex(0xffd23a, 0.0f)), {2.0f});
  }
  Shape star = Shape::Star(ctr, 8, 92, 44, 0).Offset(4);
  c.Fill(star.Offset(5), Rgba::Hex(0xf29a1e));
  c.Fill(star, paint::Radial(ctr, 96, Rgba::Hex(0xffffff), Rgba::Hex(0xffc93a)));
  c.Fill(Shape::Circle(ctr, 30), Rgba{1, 1, 1, 0.9f}, {30.0f});
  // Sparkles thrown outward.
  const Vec2 sparks[] = {{70, 80},  {318, 96},  {326, 290}, {62, 300},
                         {192, 28}, {356, 190}, {30, 186},  {196, 360}};
  // Paired by index with sparks. The loop's count of 8 must change together with both arrays.
  const float sizes[] = {20, 16, 22, 15, 14, 12, 13, 16};
  for (int i = 0; i < 8; ++i) {
    Shape s = Shape::Star(sparks[i], 4, sizes[i], sizes[i] * 0.28f, 0);
    c.Fill(s.Offset(2.5f), Rgba::Hex(0xf29a1e));
    c.Fill(s, Rgba::Hex(0xfff6c8));
  }
}

}  // namespace artgen
