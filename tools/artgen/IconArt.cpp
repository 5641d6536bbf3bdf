/*
 * Draws the interface icons on a canvas of kIconSize units. DrawIcon picks a builder by name; the
 * builder combines simple shapes by union and subtraction into one silhouette, and Glyph paints
 * that silhouette white with a shadow. The coin goes round this path because it needs several
 * colours. Coordinates are absolute, with y pointing down.
 */
#include "IconArt.h"

#include "Style.h"

namespace artgen {

namespace {

constexpr float kC = kIconSize / 2.0f;
const Rgba kWhite{1, 1, 1, 1};

// DrawIcon compares against the same strings in its own chain, so a new icon has to be added in
// both places.
const char* const kNames[] = {"undo",  "extra_cell", "ad",       "coin",      "menu",       "shop",
                              "gift",  "restart",    "sound_on", "sound_off", "vibrate_on", "vibrate_off",
                              "close", "lock",       "prison",   "star",      "pointer"};

// The shadow goes down first so that the fill covers its inner part. The gradient runs over fixed
// heights 40 to 216, not over the shape's bounds, so icons share the same shading at the same
// height.
void Glyph(Canvas& c, const Shape& s) {
  c.Shadow(s, {0, 7}, 16, 0.45f, Rgba::Hex(0x1a1426));
  c.Fill(s, paint::Linear({0, 40}, {0, 216}, kWhite, Rgba::Grey(0.93f)));
}

// `dir` may have any length except zero. The base lies `len` behind the tip and `half` to each
// side of the axis; the offset of 5 then grows the triangle on all sides, so the head ends up
// larger than the numbers given.
Shape ArrowHead(Vec2 tip, Vec2 dir, float len, float half) {
  Vec2 d = Normalize(dir), n{-d.y, d.x};
  Vec2 base = tip - d * len;
  return Shape::Polygon({tip + d * 4, base + n * half, base - n * half}).Offset(5);
}

Shape Undo() {
  Vec2 ctr{140, 140};
  float r = 58;
  Shape arc = Shape::Arc(ctr, r, kPi * 0.55f, -kPi * 0.5f, 16);
  // The tail starts at the top of the arc, where the arc's angle of -kPi / 2 ends, so the two
  // strokes join without a step.
  Shape tail = Shape::Capsule({ctr.x, ctr.y - r}, {104, ctr.y - r}, 16);
  return arc | tail | ArrowHead({46, ctr.y - r}, {-1, 0}, 52, 40);
}

Shape Restart() {
  // Clockwise ring from the top right round to the top, where the head points on clockwise.
  Vec2 ctr{128, 136};
  float r = 66;
  // The ring starts 0.9 radians past the top and stops 0.08 short of a full turn to the top, which
  // leaves the gap that the arrow head fills.
  float from = -kPi * 0.5f + 0.9f, to = kPi * 1.5f - 0.08f;
  Shape arc = Shape::Arc(ctr, r, from, to, 16);
  // This is the direction of travel at the arc's end, the derivative of Polar by its angle. Here
  // it is about (1, -0.08), almost straight right.
  Vec2 dir{-std::sin(to), std::cos(to)};
  // The tip is 46 ahead of the arc's end and the head is 50 long, so its base reaches back 4 units
  // over the ring and no gap shows.
  Vec2 tip = ctr + Polar(to, r) + dir * 46;
  return arc | ArrowHead(tip, dir, 50, 38);
}

// The frame is a rounded box minus the same box shrunk by `bar`, so frame and bars have equal
// thickness.
Shape CellGlyph(Vec2 ctr, Vec2 half, float bar) {
  Shape frame = Shape::RoundRect(ctr, half, 18) - Shape::RoundRect(ctr, half - Vec2{bar, bar}, 10);
  Shape bars;
  int n = 3;
  for (int i = 0; i < n; ++i) {
    // Divides the width into n + 1 equal steps. For the prison icon, centred on 128 with a half
    // width of 90, the bars stand at x = 83, 128 and 173.
    float x = ctr.x - half.x + (2 * half.x) * (i + 1) / (n + 1);
    Shape b = Shape::Rect({x - bar * 0.5f, ctr.y - half.y + 4}, {x + bar * 0.5f, ctr.y + half.y - 4});
    // The first bar is assigned instead of merged, so the default-constructed shape never enters
    // the union.
    bars = i == 0 ? b : (bars | b);
  }
  return frame | bars;
}

Shape Plus(Vec2 ctr, float arm, float half) {
  return Shape::Capsule(ctr - Vec2{arm, 0}, ctr + Vec2{arm, 0}, half) |
         Shape::Capsule(ctr - Vec2{0, arm}, ctr + Vec2{0, arm}, half);
}

Shape ExtraCell() {
  Shape cell = CellGlyph({112, 140}, {70, 78}, 16);
  Vec2 p{188, 70};
  // The circle is cut from the cell before the plus is added, which leaves a clear margin around
  // the plus where it overlaps the cell.
  return (cell - Shape::Circle(p, 52)) | Plus(p, 30, 13);
}

Shape AdBadge() {
  Shape film = Shape::RoundRect({kC, kC}, {100, 72}, 22);
  Shape holes;
  for (int i = 0; i < 6; ++i) {
    // Six holes run from x = 52 to x = 204, evenly spaced about the centre at 128.
    float x = 52 + i * 30.4f;
    Shape pair = Shape::RoundRect({x, 70}, {8, 6}, 3) | Shape::RoundRect({x, 186}, {8, 6}, 3);
    holes = i == 0 ? pair : (holes | pair);
  }
  Shape play = Shape::Polygon({{108, 96}, {168, 128}, {108, 160}}).Offset(6);
  return film - holes - play;
}

Shape Menu() {
  Shape s = Shape::Capsule({58, 72}, {198, 72}, 17);
  return s | s.Translated({0, 56}) | s.Translated({0, 112});
}

Shape ShopBag() {
  Shape bag = Shape::Polygon({{66, 104}, {190, 104}, {200, 208}, {56, 208}}).Offset(12);
  Shape handle = Shape::Arc({kC, 100}, 40, kPi * 1.05f, kPi * 1.95f, 11);
  // Circles of the same radius and centre are also cut from the two short capsules below;
  // otherwise these would fill the holes again.
  Shape knobs = Shape::Circle({88, 120}, 7) | Shape::Circle({168, 120}, 7);
  // The handle dips into the bag through two holes.
  return (bag - knobs) | (handle - bag.Offset(-2)) |
         (Shape::Capsule({88, 100}, {88, 120}, 6) - Shape::Circle({88, 120}, 7)) |
         (Shape::Capsule({168, 100}, {168, 120}, 6) - Shape::Circle({168, 120}, 7));
}

Shape Gift() {
  Shape base = Shape::RoundRect({kC, 164}, {78, 54}, 12);
  Shape lid = Shape::RoundRect({kC, 100}, {92, 22}, 10);
  // Two vertical cuts leave a strip from x = 114 to x = 142 between them, which reads as the
  // ribbon.
  Shape gapV = Shape::Rect({kC - 22, 70}, {kC - 14, 230}) | Shape::Rect({kC + 14, 70}, {kC + 22, 230});
  // The lid reaches down to y = 122 and the base starts at y = 110, so they overlap until this cut
  // from 120 to 128 separates them.
  Shape gapH = Shape::Rect({30, 120}, {226, 128});
  Shape box = (base | lid) - gapV - gapH;
  Shape bow = Shape::Ellipse({100, 62}, 30, 18).Rotated(0.45f, {100, 62}) -
              Shape::Ellipse({100, 62}, 16, 7).Rotated(0.45f, {100, 62});
  bow = bow | bow.MirroredX(kC) | Shape::Circle({kC, 72}, 12);
  return box | bow;
}

Shape Speaker() {
  return Shape::Polygon({{44, 104}, {82, 104}, {128, 62}, {128, 194}, {82, 152}, {44, 152}}).Offset(8);
}

Shape SoundOn() {
  return Speaker() | Shape::Arc({120, 128}, 46, -kPi * 0.28f, kPi * 0.28f, 11) |
         Shape::Arc({120, 128}, 84, -kPi * 0.3f, kPi * 0.3f, 11);
}

Shape SoundOff() {
  Vec2 x{186, 128};
  return Speaker() | Shape::Capsule(x + Vec2{-30, -30}, x + Vec2{30, 30}, 12) |
         Shape::Capsule(x + Vec2{-30, 30}, x + Vec2{30, -30}, 12);
}

Shape Phone() {
  Shape body = Shape::RoundRect({kC, kC}, {46, 82}, 18);
  Shape screen = Shape::RoundRect({kC, 120}, {32, 56}, 6);
  return body - screen - Shape::Circle({kC, 192}, 7);
}

Shape Zigzags() {
  Shape out;
  bool first = true;
  for (float s : {-1.0f, 1.0f}) {
    // `s` is -1 for the left side and 1 for the right, and the x offsets below are multiplied by
    // it, so one list of points serves both.
    float x = kC + s * 74;
    std::vector<Vec2> pts = {{x, 76},           {x + s * 12, 98}, {x - s * 6, 118},
                             {x + s * 12, 138}, {x - s * 6, 158}, {x, 180}};
    Shape z = Shape::Stroke(pts, 7.5f);
    out = first ? z : (out | z);
    first = false;
  }
  return out;
}

Shape VibrateOn() {
  return Phone() | Zigzags();
}

Shape VibrateOff() {
  Shape slash = Shape::Capsule({60, 48}, {196, 208}, 12);
  // A wider copy of the slash is cut out first and the slash itself added afterwards. The
  // difference is a clear band, without which white on white would merge.
  return ((Phone() | Zigzags()) - slash.Offset(12)) | slash;
}

Shape Close() {
  return Shape::Capsule({70, 70}, {186, 186}, 22) | Shape::Capsule({70, 186}, {186, 70}, 22);
}

Shape Lock() {
  // From kPi to 2 * kPi the arc runs over the top. The legs go on to y = 130, past the body's
  // upper edge at y = 110, so shackle and body always meet.
  Shape shackle = Shape::Arc({kC, 104}, 46, kPi, 2 * kPi, 15) |
                  Shape::Capsule({kC - 46, 104}, {kC - 46, 130}, 15) |
                  Shape::Capsule({kC + 46, 104}, {kC + 46, 130}, 15);
  Shape body = Shape::RoundRect({kC, 166}, {78, 56}, 18);
  Shape hole = Shape::Circle({kC, 158}, 14) |
               Shape::Polygon({{kC - 8, 160}, {kC + 8, 160}, {kC + 12, 196}, {kC - 12, 196}});
  return shackle | (body - hole);
}

Shape Prison() {
  return CellGlyph({kC, kC}, {90, 90}, 18);
}

// The tutorial's pointer: an arrow pointing down at what to tap.
Shape Pointer() {
  Shape head = Shape::Polygon({{kC - 84, 132}, {kC + 84, 132}, {kC, 232}}).Offset(8);
  return head | Shape::Capsule({kC, 36}, {kC, 150}, 30);
}

Shape StarGlyph() {
  return Shape::Star({kC, 136}, 5, 100, 44, 0).Offset(10);
}

// Layers are painted from back to front: shadow, rim, disc, sunken face, star and highlights. The
// grown or shifted darker copies must come before the shape they belong to, as only their
// uncovered edge is meant to show.
void Coin(Canvas& c) {
  Vec2 ctr{kC, kC};
  const Rgba gold = Rgba::Hex(0xffc83a), deep = Rgba::Hex(0xc9811c), rim = Rgba::Hex(0x7a4a12);
  Shape coin = Shape::Circle(ctr, 100);
  c.Shadow(coin, {0, 8}, 18, 0.45f, Rgba::Hex(0x1a1426));
  c.Fill(coin.Offset(6), rim);
  c.Fill(coin, paint::Linear({0, 28}, {0, 228}, Rgba::Hex(0xffe07a), deep));
  Shape face = Shape::Circle(ctr, 78);
  c.Fill(face.Offset(4), Darker(deep, 0.2f));
  c.Fill(face, paint::Linear({0, 50}, {0, 206}, Rgba::Hex(0xffd54f), gold));
  Shape star = Shape::Star(ctr + Vec2{0, 4}, 5, 50, 22, 0).Offset(4);
  c.Fill(star.Translated({0, 3}), Darker(deep, 0.15f));
  c.Fill(star, paint::Linear({0, 80}, {0, 180}, Rgba::Hex(0xfff1b0), Rgba::Hex(0xffc22e)));
  c.Fill(Shape::Arc(ctr, 88, kPi * 1.1f, kPi * 1.45f, 6), Rgba{1, 1, 1, 0.65f});
  c.Fill(Shape::Star({84, 68}, 4, 16, 4, 0), Rgba{1, 1, 1, 0.9f});
}

}  // namespace

const char* const* IconNames(int& count) {
  count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  return kNames;
}

// An unknown name returns false before anything is drawn, so the canvas stays as it was.
bool DrawIcon(Canvas& c, const std::string& name) {
  if (name == "coin") {
    Coin(c);
    return true;
  }
  Shape s;
  if (name == "undo")
    s = Undo();
  else if (name == "extra_cell")
    s = ExtraCell();
  else if (name == "ad")
    s = AdBadge();
  else if (name == "menu")
    s = Menu();
  else if (name == "shop")
    s = ShopBag();
  else if (name == "gift")
    s = Gift();
  else if (name == "restart")
    s = Restart();
  else if (name == "sound_on")
    s = SoundOn();
  else if (name == "sound_off")
    s = SoundOff();
  else if (name == "vibrate_on")
    s = VibrateOn();
  else if (name == "vibrate_off")
    s = VibrateOff();
  else if (name == "close")
    s = Close();
  else if (name == "lock")
    s = Lock();
  else if (name == "prison")
    s = Prison();
  else if (name == "star")
    s = StarGlyph();
  else if (name == "pointer")
    s = Pointer();
  else
    return false;
  Glyph(c, s);
  return true;
}

}  // namespace artgen
