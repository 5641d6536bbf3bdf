/*
 * Draws a prisoner as two layers that are stacked afterwards. The clothes layer paints cloth in
 * greys, so that a tint can give it the uniform's colour; the body layer goes on top with ink,
 * skin, hair and trimmings in their own colours, and leaves the cloth's area open. Both layers
 * build their outlines from the same helpers, BuildFigure, HeadShape and HeadwearOf, and must go
 * on doing so or ink and cloth will drift apart. The hooded cover figure is split into the same
 * two layers, but its cloak has a fixed colour.
 */
#include "PrisonerArt.h"

#include "Style.h"

namespace artgen {

namespace {

constexpr float kCx = kPrisonerWidth * 0.5f;
constexpr float kOutline = 5.0f;
// The uniform's outline is a little finer, so more of the figure is its colour.
constexpr float kUniformOutline = 4.0f;
// Heads are drawn a little smaller than the figure, about the neck, so the uniform is most of what a
// player sees.
constexpr float kHeadScale = 0.74f;
// The point that stays put when BeginHead shrinks the head, so that head and collar still meet.
constexpr Vec2 kNeck{kCx, 124};
const Rgba kWhite{1, 1, 1, 1};

struct RaceLook {
  Rgba skin;
  Rgba shoe;
  Rgba hair;
};

// Race 0 and any number outside 1 to 4 take the default entry. Gender changes only the hair, and
// only for races 0, 1 and 2; PrisonerHand relies on the skin being the same for both.
RaceLook LookOf(int race, Gender g) {
  bool f = g == Gender::Female;
  switch (race) {
    case 1:
      return {Rgba::Hex(0xd99c6a), Rgba::Hex(0x2f2b33), f ? Rgba::Hex(0x3a2a35) : Rgba::Hex(0x6b4228)};
    case 2:
      return {Rgba::Hex(0xe9b48c), Rgba::Hex(0x6b4530), f ? Rgba::Hex(0x7a4a2a) : Rgba::Hex(0x3b2a22)};
    case 3:
      return {Rgba::Hex(0xbac7d4), Rgba::Hex(0x66778a), Rgba::Hex(0x8a99a8)};
    case 4:
      return {Rgba::Hex(0x98d66e), Rgba::Hex(0x6a4c8c), Rgba::Hex(0x6bb04a)};
    default:
      return {Rgba::Hex(0xf7caa5), Rgba::Hex(0x3d3647), f ? Rgba::Hex(0xa9542c) : Rgba::Hex(0x6e4a32)};
  }
}

// Periodic dots, unbounded: intersect with the cloth they decorate.
Shape Dots(float spacing, float r, Vec2 offset) {
  return Shape(
      [spacing, r, offset](Vec2 p) {
        Vec2 q = p - offset;
        // Every other row shifted half a step.
        float row = std::floor(q.y / spacing);
        // The lowest bit of the row number tells odd rows from even ones, for negative rows too.
        float shift = (static_cast<int>(row) & 1) ? spacing * 0.5f : 0.0f;
        // Folds x into one cell and measures from its middle. With a spacing of 13, an even row
        // and q.x = 20, the result is 20 - 13 - 6.5 = 0.5, so the point lies half a unit from a
        // dot's centre.
        float mx = q.x + shift - spacing * std::floor((q.x + shift) / spacing) - spacing * 0.5f;
        float my = q.y - spacing * row - spacing * 0.5f;
        return Length({mx, my}) - r;
      },
      Box::Infinite());
}

// --- silhouettes -------------------------------------------------------------------------------

struct Figure {
  Shape torso;    // torso and legs or skirt: the main cloth
  Shape sleeves;  // drawn over the torso with their own seam, down to the wrists
  Shape clothes;  // the whole uniform
  Shape legs;     // bare legs below a skirt
  // Index 0 is on the left of the picture and 1 on the right. These centres also place the cuffs,
  // so moving a hand moves its cuff.
  Vec2 hands[2];
  float handR;
  Shape shoes[2];
};

// Builds the silhouettes that both layers share. Left parts are drawn and mirrored about kCx,
// while hands are given as two explicit points that have to be kept symmetrical by hand. Shapes
// may overlap freely, as they are merged before any outline is taken. For men `legs` stays
// default-constructed, so callers touch it only for women.
Figure BuildFigure(Gender g) {
  Figure f;
  // The uniform is most of the figure, so a prisoner's colour reads at a glance even when it is small.
  if (g == Gender::Male) {
    Shape chest = Shape::Polygon({{44, 118}, {122, 118}, {129, 172}, {37, 172}}).Offset(14);
    // The waist starts at y = 168, above the chest's lower edge at 172, so the union has no gap.
    // The point at y = 187 between the two at 199 cuts the notch that separates the legs.
    Shape trousers =
        Shape::Polygon({{40, 168}, {126, 168}, {124, 199}, {90, 199}, {83, 187}, {76, 199}, {42, 199}})
            .Offset(5);
    f.torso = chest | trousers;
    Shape left = Shape::Tapered({44, 126}, {26, 166}, 17, 13);
    f.sleeves = left | left.MirroredX(kCx);
    f.hands[0] = {24, 176};
    f.hands[1] = {142, 176};
    f.handR = 10.5f;
    f.shoes[0] = Shape::Ellipse({62, 207}, 18, 9);
    f.shoes[1] = f.shoes[0].MirroredX(kCx);
  } else {
    Shape bodice = Shape::Polygon({{50, 118}, {116, 118}, {112, 148}, {54, 148}}).Offset(13);
    Shape skirt = Shape::Polygon({{56, 144}, {110, 144}, {136, 194}, {30, 194}}).Offset(8);
    // The skirt begins at y = 144, above the bodice's end at 148, and the smooth union rounds the
    // corner where they meet at the waist.
    f.torso = bodice.SmoothUnion(skirt, 6);
    // Puffed at the shoulder, fitted down to the wrist.
    Shape left = Shape::Circle({44, 128}, 17).SmoothUnion(Shape::Tapered({41, 136}, {30, 165}, 11, 9.5f), 4);
    f.sleeves = left | left.MirroredX(kCx);
    Shape leg = Shape::Capsule({71, 196}, {71, 201}, 6.5f);
    f.legs = leg | leg.MirroredX(kCx);
    f.hands[0] = {29, 174};
    f.hands[1] = {137, 174};
    f.handR = 9.5f;
    f.shoes[0] = Shape::Ellipse({68, 208}, 14, 8);
    f.shoes[1] = f.shoes[0].MirroredX(kCx);
  }
  // The outline is taken from this union, so no ink line appears where the sleeves cross the
  // torso; the sleeves' inner seam is painted by DrawClothesDetail.
  f.clothes = f.torso | f.sleeves;
  return f;
}

// Aliens wear a space suit: its boots and gloves are part of the uniform, in a deeper shade of it.
bool Suited(int race) {
  return race == 4;
}
constexpr float kGloveGrey = 0.8f;
constexpr float kBootGrey = 0.72f;

// All variants are centred on (kCx, 72) and have nearly the same size, so faces, hats and hair can
// use fixed coordinates for every race.
Shape HeadShape(int race, Gender g) {
  if (race == 3) return Shape::RoundRect({kCx, 72}, {47, 43}, g == Gender::Female ? 34.0f : 20.0f);
  if (race == 4) return Shape::Ellipse({kCx, 72}, 47, 45);
  return Shape::Circle({kCx, 72}, 47);
}

// --- clothes -----------------------------------------------------------------------------------

Paint ClothPaint(const Shape& s) {
  // Almost white, so the tint decides the colour and the shading only darkens it.
  return ToonFor(s, Rgba::Grey(0.97f), 7);
}

// Expects the torso's base coat to be there already. Patterns are intersected with the torso,
// because stripes, seams and diamonds are given as far larger areas. The sleeves come after the
// torso's details and cover them, then get their own stripes and cuffs.
void DrawClothesDetail(Canvas& c, const Figure& f, int race, Gender g) {
  const Rgba seam = Rgba::Grey(0.55f);
  const Rgba faint = Rgba{0, 0, 0, 0.16f};
  // Pattern: the classic stripes, except where a race wears its own cut.
  if (race == 3) {
    // Boiler suit: panel seams and a chest plate.
    c.Fill(f.torso & Shape::Rect({kCx - 1, 112}, {kCx + 1, 178}), seam.WithAlpha(0.7f));
    c.Fill(Shape::RoundRect({kCx, 140}, {17, 10}, 4).Outline(1.3f), seam);
    for (int i = 0; i < 3; ++i) c.Fill(Shape::Circle({kCx - 8 + 8.0f * i, 140}, 2.4f), Rgba::Grey(0.62f));
    c.Fill(f.torso & Shape::Rect({0, 160}, {166, 166}), faint);
  } else if (race == 4) {
    // Quilted diamonds.
    Shape diamonds = Shape(
        [](Vec2 p) {
          float u = (p.x + p.y) / 1.4142f, v = (p.x - p.y) / 1.4142f;
          float mu = u - 14 * std::floor(u / 14) - 7, mv = v - 14 * std::floor(v / 14) - 7;
          return std::min(std::abs(mu), std::abs(mv)) - 0.9f;
        },
        Box::Infinite());
    c.Fill(f.torso & diamonds, Rgba{0, 0, 0, 0.18f});
  } else {
    // The sleeves repeat these periods and widths further down. Change both together, or the
    // stripes stop lining up across the seam.
    float period = race == 2 ? 20.0f : 16.0f;
    float width = race == 2 ? 9.0f : 6.5f;
    if (race != 1) c.Fill(f.torso & Shape::StripesY(period, width, 4), faint);
  }
  if (g == Gender::Male) {
    // Collar, pocket and the seam between the legs.
    c.Fill(Shape::Stroke({{64, 117}, {kCx, 134}, {102, 117}}, 1.4f), seam);
    if (race != 3) c.Fill(Shape::RoundRect({101, 145}, {9, 7.5f}, 2.5f).Outline(1.2f), seam);
    c.Fill(Shape::Capsule({kCx, 181}, {kCx, 194}, 1.2f), seam);
    if (race == 1) {
      // Biker jumpsuit: a plain suit with a belt.
      c.Fill(f.torso & Shape::Rect({0, 160}, {166, 168}), Rgba{0, 0, 0, 0.22f});
      c.Fill(Shape::RoundRect({kCx, 164}, {6, 5}, 1.5f).Outline(1.2f), seam);
    }
  } else {
    // Dress: a round collar, a waist sash and the hem's inner line.
    c.Fill(Shape::Arc({kCx, 114}, 18, 0.2f, kPi - 0.2f, 1.4f), seam);
    c.Fill(f.torso & Shape::Rect({0, 146}, {166, 153}), Rgba{0, 0, 0, 0.2f});
    if (race == 2) c.Fill(Shape::Polygon({{96, 150}, {106, 150}, {110, 166}, {100, 164}}), Rgba::Grey(0.78f));
  }
  // Sleeves over the torso, each with its seam.
  c.Fill(f.sleeves.Offset(2.2f), seam);
  // Covers the middle of the larger grey copy just drawn, so only a rim of 2.2 is left as the
  // seam.
  c.Fill(f.sleeves, ClothPaint(f.sleeves));
  if (race != 1 && race != 3 && race != 4)
    c.Fill(f.sleeves & Shape::StripesY(race == 2 ? 20.0f : 16.0f, race == 2 ? 9.0f : 6.5f, 4), faint);
  // Cuffs.
  float cuff = g == Gender::Male ? 16.0f : 14.0f;
  // A cuff is the part of the sleeve that lies within a circle round the hand, so it follows the
  // sleeve's edges without a shape of its own.
  Shape cuffs = f.sleeves & (Shape::Circle(f.hands[0], cuff) | Shape::Circle(f.hands[1], cuff));
  c.Fill(cuffs, Rgba{0, 0, 0, 0.12f});
  // Soft sheen on the chest.
  Sheen(c, f.torso, Shape::Ellipse({72, 128}, 20, 10), 0.35f);
}

// --- faces -------------------------------------------------------------------------------------

void Eyes(Canvas& c, Vec2 l, Vec2 r, float rx, float ry, bool lashes) {
  // Highlights are placed and sized in proportion to the radii, so an eye of another size keeps
  // its look. They have the same offset in both eyes, as if lit from one side.
  for (Vec2 e : {l, r}) {
    c.Fill(Shape::Ellipse(e, rx, ry), kInk);
    c.Fill(Shape::Circle(e + Vec2{rx * 0.3f, -ry * 0.35f}, rx * 0.42f), kWhite);
    c.Fill(Shape::Circle(e + Vec2{-rx * 0.35f, ry * 0.42f}, rx * 0.2f), kWhite.WithAlpha(0.8f));
  }
  if (lashes) {
    // Two lashes at the outer corner of each eye.
    for (int side = -1; side <= 1; side += 2) {
      Vec2 e = side < 0 ? l : r;
      // Multiplying the x offsets by the sign points the lashes outwards on both sides.
      float s = static_cast<float>(side);
      Vec2 base = e + Vec2{s * rx * 0.75f, -ry * 0.6f};
      c.Fill(Shape::Tapered(base, base + Vec2{s * 6.5f, -4.5f}, 1.9f, 0.9f), kInk);
      Vec2 base2 = e + Vec2{s * rx * 0.2f, -ry * 0.95f};
      c.Fill(Shape::Tapered(base2, base2 + Vec2{s * 4.5f, -5.5f}, 1.8f, 0.8f), kInk);
    }
  }
}

// Gently arched brows; `lift` raises the middle of each arch.
void Brows(Canvas& c, float y, Rgba color, float lift) {
  c.Fill(Shape::Stroke(QuadPoints({58, y + 1}, {64.5f, y - lift}, {72, y + 0.5f}, 8), 2.5f), color);
  c.Fill(Shape::Stroke(QuadPoints({94, y + 0.5f}, {101.5f, y - lift}, {108, y + 1}, 8), 2.5f), color);
}

void Cheeks(Canvas& c, float y, float alpha) {
  c.Fill(Shape::Ellipse({57, y}, 8, 5), Rgba::Hex(0xff6f7f, alpha), {4.0f});
  c.Fill(Shape::Ellipse({109, y}, 8, 5), Rgba::Hex(0xff6f7f, alpha), {4.0f});
}

void OpenSmile(Canvas& c, Vec2 at, float w, float h, bool lips) {
  // The half plane removes what lies above `at`, which gives the mouth its straight upper edge.
  // Tongue and teeth are intersected with this shape and so can't spill over the lips.
  Shape mouth = Shape::Ellipse(at + Vec2{0, 1}, w, h) & Shape::HalfPlane(at, {0, -1});
  Rgba rim = lips ? Rgba::Hex(0xc8404f) : kInk;
  c.Fill(mouth.Offset(lips ? 2.6f : 2.2f), rim);
  c.Fill(mouth, Rgba::Hex(0x7a2836));
  // The tongue's circle is centred below the mouth, so only its top shows.
  c.Fill(Shape::Circle(at + Vec2{0, h + 2}, w * 0.55f) & mouth, Rgba::Hex(0xe8707a));
  c.Fill(mouth & Shape::Rect(at - Vec2{w, 1}, at + Vec2{w, 2.5f}), kWhite.WithAlpha(0.9f));
}

void Nose(Canvas& c, Rgba skin) {
  c.Fill(Shape::Ellipse({kCx, 88}, 5, 3.6f), Darker(skin, 0.14f));
  c.Fill(Shape::Circle({kCx - 1.5f, 86.8f}, 1.5f), Lighter(skin, 0.5f));
}

void HumanFace(Canvas& c, Rgba skin, Rgba browColor, bool female, bool patch) {
  Vec2 l{67, 79}, r{99, 79};
  if (patch) {
    // Passing the left eye twice leaves the right one out; EyePatch later covers that place.
    Eyes(c, l, l, 6.5f, 8.5f, false);
  } else {
    Eyes(c, l, r, 6.5f, 8.5f, female);
  }
  Brows(c, female ? 64 : 65, browColor, female ? 4.0f : 3.0f);
  Nose(c, skin);
  Cheeks(c, 95, female ? 0.5f : 0.3f);
  OpenSmile(c, {kCx, 96}, female ? 9.0f : 10.5f, female ? 7.0f : 8.0f, female);
}

// --- skin --------------------------------------------------------------------------------------

void SkinPart(Canvas& c, const Shape& s, Rgba skin, float outline) {
  Inked(c, s, ToonFor(s, skin, 5), outline);
}

void HeadBase(Canvas& c, const Shape& head, Rgba skin) {
  Inked(c, head, ToonFor(head, skin, 9), kOutline);
  Sheen(c, head, Shape::Ellipse({66, 44}, 18, 10).Rotated(-0.5f, {66, 44}), 0.35f);
}

// Call this before HeadBase: the head's fill then hides the inner half of both ears.
void Ears(Canvas& c, Rgba skin) {
  for (float x : {37.0f, 129.0f}) {
    Shape ear = Shape::Ellipse({x, 80}, 9, 11);
    SkinPart(c, ear, skin, 4);
    c.Fill(Shape::Ellipse({x, 81}, 4, 6), Darker(skin, 0.12f));
  }
}

// --- race features -----------------------------------------------------------------------------

// The rookie's cap is part of the uniform: it takes the prisoner's colour. The body layer cuts its shape
// out of itself and draws only its ink; the clothes layer under it paints the cloth.
Shape CapCrown() {
  // The half plane cuts the ellipse at y = 54, inside the brim's height, so the brim hides the
  // straight edge.
  return Shape::Ellipse({kCx, 47}, 47, 32) & Shape::HalfPlane({0, 54}, {0, 1});
}
Shape CapBrim() {
  return Shape::Ellipse({kCx, 55}, 49, 8.5f);
}
Shape CapButton() {
  return Shape::Circle({kCx, 16}, 4);
}

// Must run after the face and hair. It first erases the cap's whole area from the body layer,
// including hair drawn there, and then puts back only ink. Race 0 has no Headwear entry, so no
// keep-out protects this area beforehand.
void RookieCapInk(Canvas& c) {
  Shape crown = CapCrown(), brim = CapBrim(), button = CapButton();
  c.Fill(crown | brim | button, Rgba{0, 0, 0, 1}, {1.0f, 1, Blend::Erase});
  c.Fill(crown.Offset(4.5f) - crown - brim, kInk);
  // The part of the brim's ring that would cross the crown is left out, apart from one unit of
  // overlap. The thinner line that follows marks the edge there instead.
  c.Fill(brim.Offset(4.5f) - brim - crown.Offset(-1), kInk);
  c.Fill(brim.Outline(1.6f) & crown.Offset(2), kInk.WithAlpha(0.8f));
  c.Fill(Shape::Arc({kCx, 70}, 40, -kPi * 0.78f, -kPi * 0.22f, 1.3f) & crown, kInk.WithAlpha(0.45f));
  c.Fill(Shape::Capsule({kCx, 17}, {kCx, 52}, 1.3f) & crown, kInk.WithAlpha(0.45f));
  c.Fill(button.Offset(3) - button, kInk);
}

void RookieCapCloth(Canvas& c) {
  // The cloth is grown by one unit beyond the shapes that the ink layer erases, so it reaches
  // under the ink and no light seam appears between the layers.
  Shape crown = CapCrown(), brim = CapBrim();
  c.Fill(crown.Offset(1), ToonFor(crown, Rgba::Grey(0.97f), 6));
  Sheen(c, crown, Shape::Ellipse({64, 28}, 14, 7).Rotated(-0.4f, {64, 28}), 0.3f);
  c.Fill(brim.Offset(1), ToonFor(brim, Rgba::Grey(0.8f), 3));
  c.Fill(CapButton().Offset(1), Rgba::Grey(0.88f));
}

// Opens the head's transform, and the caller has to close it with Pop. A point p lands at kNeck *
// (1 - kHeadScale) + p * kHeadScale, which maps the neck to itself. The head's centre at y = 72
// moves to 32.24 + 53.28 = 85.52.
void BeginHead(Canvas& c) {
  c.Push();
  c.Translate(kNeck * (1 - kHeadScale));
  c.Scale(kHeadScale);
}

void ShortHair(Canvas& c, const Shape& head, Rgba hair) {
  // Sideburns and a tuft showing under the cap.
  Shape sides = (head & Shape::Rect({30, 50}, {136, 74})) - Shape::Ellipse({kCx, 80}, 41, 26);
  c.Fill(sides, ToonFor(sides, hair, 3));
  Shape tuft = Shape::Polygon({{70, 56}, {84, 56}, {78, 68}, {76, 62}, {72, 66}});
  c.Fill(tuft.Offset(1.5f), ToonFor(tuft, hair, 2));
}

void Ponytail(Canvas& c, Rgba hair) {
  // The first curve runs down the outer side to the tip at (132, 128) and the second comes back up
  // the inner side; the polygon closes the short gap at the root.
  std::vector<Vec2> pts = CubicPoints({118, 48}, {150, 52}, {150, 100}, {132, 128}, 14);
  AppendPoints(pts, CubicPoints({132, 128}, {136, 100}, {128, 74}, {110, 62}, 12));
  Shape tail = Shape::Polygon(pts);
  Inked(c, tail, ToonFor(tail, hair, 6), 4.5f);
  c.Fill(Shape::Stroke(QuadPoints({128, 66}, {142, 88}, {134, 116}, 10), 1.3f), Darker(hair, 0.25f));
  Inked(c, Shape::RoundRect({124, 60}, {6, 5}, 2.5f).Rotated(0.6f, {124, 60}), Rgba::Hex(0xff7a9c), 3);
}

void Bangs(Canvas& c, const Shape& head, Rgba hair) {
  Shape fringe = Shape::Circle({58, 58}, 12) | Shape::Circle({71, 60}, 12) | Shape::Circle({84, 58}, 12) |
                 Shape::Circle({97, 60}, 12) | Shape::Circle({110, 58}, 12);
  // The rectangle fills the forehead above the five circles, so their lower edges form the
  // scallops. Cutting with the head keeps the hair from sticking out at the sides.
  fringe = (fringe | Shape::Rect({40, 40}, {126, 58})) & head;
  c.Fill(fringe.Offset(2.5f) & head.Offset(1), kInk);
  c.Fill(fringe, ToonFor(fringe, hair, 3));
}

// Used for the cloth, the ink and the dots alike, so the pattern ends exactly where the band does.
// The grown head outline shapes the top, and the polygon cuts the lower edge, which is highest in
// the middle.
Shape BandanaBand(const Shape& head) {
  return head.Offset(2) & Shape::Polygon({{20, 0}, {146, 0}, {146, 57}, {kCx, 50}, {20, 57}});
}

// The outline is one closed loop of four curves, down the left cheek to the chin, up the right
// cheek and back along the upper lip. Each curve starts where the one before it ended; keep that
// when moving a point.
void Beard(Canvas& c, Rgba hair) {
  std::vector<Vec2> pts = {{42, 82}};
  AppendPoints(pts, CubicPoints({42, 82}, {42, 114}, {64, 123}, {kCx, 123}, 12));
  AppendPoints(pts, CubicPoints({kCx, 123}, {102, 123}, {124, 114}, {124, 82}, 12));
  AppendPoints(pts, CubicPoints({124, 82}, {116, 92}, {104, 88}, {kCx, 88}, 10));
  AppendPoints(pts, CubicPoints({kCx, 88}, {62, 88}, {50, 92}, {42, 82}, 10));
  // The ellipse leaves an opening where the skin shows through and where BikerSmile draws the
  // mouth afterwards.
  Shape beard = Shape::Polygon(pts) - Shape::Ellipse({kCx, 104}, 13, 9);
  Inked(c, beard, ToonFor(beard, hair, 6), 4.5f);
  for (int i = 0; i < 5; ++i) {
    // Five strands 12.5 apart. The middle one ends at y = 118, its neighbours at 115 and the outer
    // two at 112, following the curve of the chin.
    float x = 58 + i * 12.5f;
    c.Fill(Shape::Stroke(QuadPoints({x, 108}, {x + 2, 113}, {x - 1, 118 - std::abs(i - 2) * 3.0f}, 6), 1.2f) &
               beard,
           Darker(hair, 0.3f));
  }
  Shape moustache = Shape::Tapered({kCx, 95}, {62, 101}, 6, 3) | Shape::Tapered({kCx, 95}, {104, 101}, 6, 3);
  Inked(c, moustache, ToonFor(moustache, Lighter(hair, 0.08f), 3), 3.5f);
}

void BikerSmile(Canvas& c) {
  c.Fill(Shape::Arc({kCx, 100}, 7, 0.35f, kPi - 0.35f, 2.2f), kInk);
}

void LongHairFront(Canvas& c, const Shape& head, Rgba hair) {
  // Side locks falling over the shoulders, and a swept fringe.
  std::vector<Vec2> left = CubicPoints({50, 40}, {26, 70}, {30, 104}, {38, 118}, 14);
  AppendPoints(left, CubicPoints({38, 118}, {52, 112}, {46, 92}, {58, 64}, 12));
  Shape lockL = Shape::Polygon(left);
  Shape lockR = lockL.MirroredX(kCx);
  std::vector<Vec2> top = CubicPoints({36, 70}, {30, 20}, {136, 14}, {130, 72}, 16);
  AppendPoints(top, CubicPoints({130, 72}, {118, 48}, {96, 44}, {84, 60}, 10));
  AppendPoints(top, CubicPoints({84, 60}, {74, 48}, {50, 52}, {36, 70}, 10));
  Shape fringe = Shape::Polygon(top) & head.Offset(4);
  // Locks and fringe are merged before inking, so the ink runs round the hair as a whole and no
  // line crosses it where the pieces overlap.
  Shape all = lockL | lockR | fringe;
  c.Fill(all.Offset(4.5f), kInk);
  c.Fill(all, ToonFor(all, hair, 5));
  Sheen(c, fringe, Shape::Ellipse({70, 34}, 18, 6).Rotated(-0.3f, {70, 34}), 0.3f);
  c.Fill(Shape::Stroke(QuadPoints({44, 76}, {38, 96}, {42, 114}, 10), 1.3f) & lockL, Lighter(hair, 0.15f));
  c.Fill(Shape::Stroke(QuadPoints({122, 76}, {128, 96}, {124, 114}, 10), 1.3f) & lockR, Lighter(hair, 0.15f));
}

void Sunglasses(Canvas& c, float y) {
  Rgba frame = Rgba::Hex(0x1e1e26);
  Shape lenses = Shape::RoundRect({67, y}, {12, 8}, 6) | Shape::RoundRect({99, y}, {12, 8}, 6);
  c.Fill(lenses.Offset(3), frame);
  c.Fill(Shape::Capsule({78, y - 2}, {88, y - 2}, 2.5f), frame);
  c.Fill(lenses, paint::Linear({0, y - 8}, {0, y + 8}, Rgba::Hex(0x5a6f8f), Rgba::Hex(0x1c2230)));
  c.Fill(Shape::Capsule({60, y - 3}, {66, y - 5}, 1.6f) | Shape::Capsule({92, y - 3}, {98, y - 5}, 1.6f),
         kWhite.WithAlpha(0.7f));
}

// One closed outline, over the left and right peaks and back underneath in a single curve. The
// cloth, the ink and the gold edge share it, so a change here moves all three.
Shape TricornBrim() {
  std::vector<Vec2> pts = QuadPoints({18, 48}, {40, 8}, {kCx, 28}, 12);
  AppendPoints(pts, QuadPoints({kCx, 28}, {126, 8}, {148, 48}, 12));
  AppendPoints(pts, QuadPoints({148, 48}, {kCx, 80}, {18, 48}, 16));
  return Shape::Polygon(pts);
}

// The tricorn's gold edge and its skull and bones badge, over the felt.
void TricornTrim(Canvas& c) {
  const Rgba gold = Rgba::Hex(0xe6b84a);
  Shape brim = TricornBrim();
  // Subtracting the shrunken brim leaves a band 4.5 wide just inside the edge.
  c.Fill(brim - brim.Offset(-4.5f), gold);
  Vec2 s{kCx, 42};
  c.Fill(Shape::Capsule(s + Vec2{-10, -6}, s + Vec2{10, 6}, 2.2f) |
             Shape::Capsule(s + Vec2{-10, 6}, s + Vec2{10, -6}, 2.2f),
         Rgba::Grey(0.92f));
  Shape skull = Shape::Circle(s + Vec2{0, -1}, 7) | Shape::RoundRect(s + Vec2{0, 5}, {4, 3}, 1.5f);
  c.Fill(skull.Offset(1.5f), kInk);
  c.Fill(skull, Rgba::Grey(0.95f));
  c.Fill(Shape::Circle(s + Vec2{-2.7f, -1}, 1.8f) | Shape::Circle(s + Vec2{2.7f, -1}, 1.8f), kInk);
}

void EyePatch(Canvas& c) {
  c.Fill(Shape::Capsule({44, 56}, {112, 74}, 2.4f), kInk);
  c.Fill(Shape::Capsule({106, 84}, {130, 88}, 2.4f), kInk);
  // The patch comes after the two straps so that it covers their inner ends.
  Shape patch = Shape::Ellipse({99, 80}, 12, 11);
  Inked(c, patch, paint::Linear({90, 70}, {108, 92}, Rgba::Hex(0x3a3542), Rgba::Hex(0x1a1820)), 2);
  c.Fill(Shape::Circle({95, 76}, 2.5f), kWhite.WithAlpha(0.35f));
}

void PirateMoustache(Canvas& c, Rgba hair) {
  std::vector<Vec2> half = CubicPoints({kCx, 92}, {72, 88}, {62, 100}, {56, 92}, 10);
  AppendPoints(half, CubicPoints({56, 92}, {60, 104}, {76, 100}, {kCx, 97}, 10));
  Shape left = Shape::Polygon(half);
  Shape both = left | left.MirroredX(kCx);
  Inked(c, both, ToonFor(both, hair, 2), 2.5f);
}

void Hoops(Canvas& c) {
  for (float x : {37.0f, 129.0f}) {
    Shape hoop = Shape::Ring({x, 100}, 8, 2.2f);
    c.Fill(hoop.Offset(1.6f), kInk);
    c.Fill(hoop, paint::Linear({x - 8, 92}, {x + 8, 108}, Rgba::Hex(0xffe27a), Rgba::Hex(0xc98a20)));
  }
}

void CurlyLocks(Canvas& c, Rgba hair) {
  Shape locks;
  bool first = true;
  for (int i = 0; i < 3; ++i) {
    float y = 68 + i * 14.0f;
    Shape pair = Shape::Circle({39 - i * 0.5f, y}, 9) | Shape::Circle({127 + i * 0.5f, y}, 9);
    // The three pairs are merged first and then inked once, which avoids outlines between
    // neighbouring curls.
    locks = first ? pair : (locks | pair);
    first = false;
  }
  c.Fill(locks.Offset(4), kInk);
  c.Fill(locks, ToonFor(locks, hair, 4));
}

// What shows of the robot behind its casing: the antenna and the ear bolts.
void RobotBack(Canvas& c, Gender g) {
  // Runs while the casing's area is kept out. The antenna's foot at y = 36 lies inside the casing,
  // whose top is at y = 29, so that part never reaches the canvas and the antenna seems to stand
  // behind the head.
  bool f = g == Gender::Female;
  // Antenna behind the head.
  c.Fill(Shape::Capsule({kCx, 36}, {kCx, 16}, 5.5f), kInk);
  c.Fill(Shape::Capsule({kCx, 36}, {kCx, 16}, 2.5f), Rgba::Hex(0x9aa8b6));
  Shape ball = Shape::Circle({kCx, 15}, 7);
  c.Fill(ball, (f ? Rgba::Hex(0xff5fa8) : Rgba::Hex(0xff5a5a)).WithAlpha(0.5f), {14.0f, 1, Blend::Add});
  Inked(c, ball, ToonFor(ball, f ? Rgba::Hex(0xff6fb0) : Rgba::Hex(0xf0504a), 3), 4);
  c.Fill(Shape::Circle({kCx - 2, 12.5f}, 2), kWhite.WithAlpha(0.8f));
  // Ear bolts.
  for (float x : {33.0f, 133.0f}) {
    Shape bolt = Shape::RoundRect({x, 78}, {7, 13}, 4);
    Inked(c, bolt, ToonFor(bolt, Rgba::Hex(0x7d8c9c), 2), 4);
  }
}

// The casing is painted in the uniform's colour: a metal sheen, its rim and a forehead seam.
void RobotCasing(Canvas& c, const Shape& head) {
  Paint metal = paint::LinearStops(
      {60, 28}, {100, 118}, {{0, Rgba::Grey(0.99f)}, {0.55f, Rgba::Grey(0.86f)}, {1, Rgba::Grey(0.7f)}});
  // Reaches one unit past the head's edge, under the ink ring that the body layer puts there.
  c.Fill(head.Offset(1), metal);
  c.Fill(head - head.Offset(-5), Rgba{0, 0, 0, 0.1f});
  Sheen(c, head, Shape::Ellipse({62, 40}, 18, 7).Rotated(-0.4f, {62, 40}), 0.45f);
  c.Fill(Shape::Capsule({66, 52}, {100, 52}, 1.2f), Rgba::Grey(0.62f));
}

// Over the casing: rivets, the visor with its eyes and the lit smile.
void RobotFace(Canvas& c, Gender g) {
  // Drawn from HeadwearTrim, after the keep-out has ended. Everything here lies on the casing, so
  // during the keep-out it would not show.
  bool f = g == Gender::Female;
  const Rgba glow = f ? Rgba::Hex(0xff86c8) : Rgba::Hex(0x7cf2ff);
  for (Vec2 p : {Vec2{48, 40}, Vec2{118, 40}, Vec2{48, 108}, Vec2{118, 108}}) {
    c.Fill(Shape::Circle(p, 3.2f), Rgba::Hex(0x7a8898));
    c.Fill(Shape::Circle(p - Vec2{0.8f, 0.8f}, 1.4f), kWhite.WithAlpha(0.7f));
  }
  // Visor with glowing eyes.
  Shape visor = Shape::RoundRect({kCx, 78}, {37, 15}, 13);
  c.Fill(visor.Offset(3.5f), kInk);
  c.Fill(visor, paint::Linear({0, 63}, {0, 93}, Rgba::Hex(0x2c3c52), Rgba::Hex(0x141c28)));
  for (float x : {68.0f, 98.0f}) {
    Shape eye = f ? Shape::Ellipse({x, 78}, 7, 7.5f) : Shape::RoundRect({x, 78}, {7.5f, 6}, 3);
    // The additive glow goes under the solid eye, which leaves only the halo around it.
    c.Fill(eye, glow.WithAlpha(0.55f), {12.0f, 1, Blend::Add});
    c.Fill(eye, glow);
    c.Fill(Shape::Circle({x + 2.5f, 75.5f}, 2), kWhite);
  }
  if (f) {
    for (float x : {68.0f, 98.0f}) {
      float s = x < kCx ? -1.0f : 1.0f;
      c.Fill(Shape::Tapered({x + s * 5, 71}, {x + s * 10, 66}, 1.6f, 0.8f), glow);
      c.Fill(Shape::Tapered({x + s * 1, 70}, {x + s * 4, 64.5f}, 1.5f, 0.8f), glow);
    }
  }
  c.Fill(Shape::RoundRect({66, 82}, {14, 4}, 4) & visor, kWhite.WithAlpha(0.1f));
  // Mouth: a lit smile.
  Shape smile = Shape::Arc({kCx, 94}, 10, 0.45f, kPi - 0.45f, 2.4f);
  c.Fill(smile, glow.WithAlpha(0.6f), {8.0f, 1, Blend::Add});
  // The dark plate covers the middle of the glow just drawn. The smile is then painted again on
  // top, slightly shorter and cut to the plate, so it stays crisp.
  c.Fill(Shape::RoundRect({kCx, 102}, {16, 6}, 5).Offset(2.5f), kInk);
  c.Fill(Shape::RoundRect({kCx, 102}, {16, 6}, 5), Rgba::Hex(0x1a2230));
  c.Fill(Shape::Arc({kCx, 94}, 10, 0.55f, kPi - 0.55f, 2.0f) & Shape::RoundRect({kCx, 102}, {16, 6}, 5),
         glow);
  if (f) {
    Cheeks(c, 96, 0.55f);
    // A bow on the antenna.
    Shape bow = Shape::Polygon({{kCx, 30}, {kCx - 14, 22}, {kCx - 14, 38}}).Offset(2) |
                Shape::Polygon({{kCx, 30}, {kCx + 14, 22}, {kCx + 14, 38}}).Offset(2);
    Inked(c, bow, ToonFor(bow, Rgba::Hex(0xff6fb0), 3), 3.5f);
    Inked(c, Shape::Circle({kCx, 30}, 4), Rgba::Hex(0xe85a9c), 3);
  }
}

// The order matters: the stalks start at y = 34, inside the head's outline, and HeadBase covers
// their roots. The eyes, mouth and cheeks have to follow it.
void AlienHead(Canvas& c, const Shape& head, Rgba skin, Gender g) {
  bool f = g == Gender::Female;
  Rgba tip = f ? Rgba::Hex(0xff7ab8) : Rgba::Hex(0xe8f55a);
  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    auto stalk = QuadPoints({kCx + s * 18, 34}, {kCx + s * 22, 20}, {kCx + s * 34, 16}, 10);
    c.Fill(Shape::Stroke(stalk, 5.5f), kInk);
    c.Fill(Shape::Stroke(stalk, 2.6f), Darker(skin, 0.1f));
    Shape ball = Shape::Circle({kCx + s * 35, 16}, 6.5f);
    c.Fill(ball, tip.WithAlpha(0.45f), {12.0f, 1, Blend::Add});
    Inked(c, ball, ToonFor(ball, tip, 2), 4);
    c.Fill(Shape::Circle({kCx + s * 35 - 2, 13.5f}, 1.8f), kWhite.WithAlpha(0.85f));
  }
  HeadBase(c, head, skin);
  // Big glossy eyes, tilted.
  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    Vec2 e{kCx + s * 19, 80};
    Shape eye = Shape::Ellipse(e, 13, 17).Rotated(-s * 0.45f, e);
    c.Fill(eye, paint::Linear(e - Vec2{0, 17}, e + Vec2{0, 17}, Rgba::Hex(0x2d2540), Rgba::Hex(0x120e1a)));
    // The 3 is not multiplied by s, so both highlights shift the same way and the light seems to
    // come from one side, while the eyes themselves are mirrored.
    c.Fill(Shape::Ellipse(e + Vec2{s * 2 + 3, -6}, 4.5f, 6).Rotated(-s * 0.45f, e), kWhite);
    c.Fill(Shape::Circle(e + Vec2{-3, 7}, 2), kWhite.WithAlpha(0.7f));
    if (f) {
      Vec2 top = e + Vec2{s * 8, -13};
      c.Fill(Shape::Tapered(top, top + Vec2{s * 7, -3}, 1.9f, 0.8f), kInk);
      c.Fill(Shape::Tapered(top + Vec2{-s * 4, -3}, top + Vec2{s * 1, -9}, 1.8f, 0.8f), kInk);
    }
  }
  c.Fill(Shape::Circle({kCx - 3, 96}, 1.5f) | Shape::Circle({kCx + 3, 96}, 1.5f), Darker(skin, 0.3f));
  if (f) {
    OpenSmile(c, {kCx, 103}, 7, 5.5f, true);
    Cheeks(c, 100, 0.45f);
    Shape bow = Shape::Polygon({{kCx, 28}, {kCx - 15, 20}, {kCx - 15, 36}}).Offset(2) |
                Shape::Polygon({{kCx, 28}, {kCx + 15, 20}, {kCx + 15, 36}}).Offset(2);
    Inked(c, bow, ToonFor(bow, Rgba::Hex(0xff6fb0), 3), 3.5f);
    Inked(c, Shape::Circle({kCx, 28}, 4.5f), Rgba::Hex(0xe85a9c), 3);
  } else {
    c.Fill(Shape::Arc({kCx, 99}, 8, 0.4f, kPi - 0.4f, 2.3f), kInk);
    Cheeks(c, 99, 0.25f);
  }
}

// --- headwear in the uniform's colour ---------------------------------------------------------

// Bandanas, the biker's helmet, the tricorn and the robot's casing take the prisoner's colour. The
// clothes layer paints their cloth; the body layer leaves their area open for it, then draws their ink
// and the trimmings that keep their own colours.
struct Headwear {
  std::vector<Shape> parts;   // back to front
  // Must be as long as `parts`: HeadwearCloth uses one index for both.
  std::vector<float> shades;  // the grey of each part's cloth
  // With no parts it gives a default shape and doesn't ask for a union of nothing.
  Shape Area() const { return parts.empty() ? Shape() : Shape::Union(parts); }
};

// The order is fixed: tails, band, knot. Later parts cover earlier ones in both cloth and ink, and
// HeadwearCloth expects the band at index 1 for its sheen.
Headwear BandanaWear(const Shape& head, bool knotLeft) {
  // The knot sits at x = 36 or x = 130, and `dir` turns the tails away from the head on that side.
  float kx = knotLeft ? 36 : 130, dir = knotLeft ? -1.0f : 1.0f;
  Shape tails = Shape::Polygon({{kx, 48}, {kx + dir * 20, 40}, {kx + dir * 16, 54}}).Offset(2) |
                Shape::Polygon({{kx, 52}, {kx + dir * 12, 70}, {kx + dir * 4, 72}}).Offset(2);
  return {{tails, BandanaBand(head), Shape::Circle({kx, 50}, 7)}, {0.84f, 0.97f, 0.9f}};
}

// An open-face helmet, down over the ears to the jaw.
Shape HelmetOpening() {
  return Shape::Ellipse({kCx, 87}, 37, 37);
}
Shape HelmetShell() {
  // The circle is cut off below y = 98 and the opening for the face is taken out, which leaves the
  // dome and its sides.
  return (Shape::Circle({kCx, 68}, 51) & Shape::HalfPlane({0, 98}, {0, 1})) - HelmetOpening();
}
Shape HelmetRim() {
  // The opening grown by 6, limited to the shell grown by 2, leaves a band that follows the
  // opening's edge and slightly overlaps it inwards.
  return HelmetOpening().Offset(6) & HelmetShell().Offset(2);
}

// Both layers call this, and it is the one place that decides which area of the head belongs to
// the cloth. Races 0 and 4 get an empty result: the rookie's cap has its own functions, and the
// alien wears nothing on its head.
Headwear HeadwearOf(int race, Gender g) {
  bool fem = g == Gender::Female;
  Shape head = HeadShape(race, g);
  switch (race) {
    case 1:
      if (fem) return {{HelmetShell(), HelmetRim()}, {0.97f, 0.82f}};
      return BandanaWear(head, false);
    case 2:
      if (fem) return BandanaWear(head, true);
      return {{Shape::Ellipse({kCx, 36}, 38, 26), TricornBrim()}, {0.8f, 0.97f}};
    case 3:
      return {{head}, {1.0f}};
    default:
      return {};
  }
}

void HeadwearCloth(Canvas& c, int race, Gender g) {
  Headwear wear = HeadwearOf(race, g);
  if (race == 3) {
    RobotCasing(c, wear.parts[0]);
    return;
  }
  // Painted back to front, in the order that InkStack assumes, so cloth and ink agree on which
  // part is in front.
  for (size_t i = 0; i < wear.parts.size(); ++i) {
    const Shape& part = wear.parts[i];
    c.Fill(part.Offset(1), ToonFor(part, Rgba::Grey(wear.shades[i]), 5));
  }
  if (race == 1 && g == Gender::Female) {
    Sheen(c, HelmetShell(), Shape::Ellipse({64, 30}, 18, 8).Rotated(-0.4f, {64, 30}), 0.45f);
  } else if (race == 2 && g == Gender::Male) {
    Sheen(c, TricornBrim(), Shape::Ellipse({60, 34}, 16, 5).Rotated(-0.5f, {60, 34}), 0.25f);
  } else if (!wear.parts.empty()) {
    // Only the two bandanas come this far with any parts, as the helmet, the tricorn and the robot
    // are dealt with above. Index 1 is therefore the band.
    Shape band = wear.parts[1];
    Sheen(c, band, Shape::Ellipse({62, 30}, 16, 6).Rotated(-0.4f, {62, 30}), 0.25f);
  }
}

// Ink round parts stacked back to front: each ring hides where a later part lies over it.
void InkStack(Canvas& c, const std::vector<Shape>& parts, float width) {
  for (size_t i = 0; i < parts.size(); ++i) {
    // The ring lies wholly outside its part, so the cloth below stays visible.
    Shape ring = parts[i].Offset(width) - parts[i];
    // For a bandana, the ink of the tails is removed wherever the band or the knot covers it, and
    // the band's ink gives way to the knot.
    for (size_t j = i + 1; j < parts.size(); ++j) ring = ring - parts[j];
    c.Fill(ring, kInk);
  }
}

// Comes last on the head, over the ink, and needs the keep-out to have ended because its pieces
// sit on the headwear's own area. Races 0 and 4 have nothing to add.
void HeadwearTrim(Canvas& c, int race, Gender g, const Shape& head) {
  bool fem = g == Gender::Female;
  switch (race) {
    case 1:
      if (fem) {
        // A racing stripe over the dome and the sunglasses pushed up on it.
        c.Fill(HelmetShell() & Shape::Rect({kCx - 6, 0}, {kCx + 6, 30}), kWhite.WithAlpha(0.9f));
        Sunglasses(c, 36);
      } else {
        c.Fill(BandanaBand(head) & Dots(13, 2.2f, {4, 2}), kWhite.WithAlpha(0.85f));
      }
      break;
    case 2:
      if (fem)
        c.Fill(BandanaBand(head) & Dots(13, 2.2f, {4, 2}), kWhite.WithAlpha(0.9f));
      else
        TricornTrim(c);
      break;
    case 3:
      RobotFace(c, g);
      break;
    default:
      break;
  }
}

// --- cover -------------------------------------------------------------------------------------

Shape CoverShape() {
  // The robe starts at y = 96, well inside the hood, and the smooth union rounds the step at the
  // shoulders. Both cover layers call this, so their edges match.
  Shape hood = Shape::RoundRect({kCx, 74}, {72, 70}, 56);
  Shape robe = Shape::Polygon({{24, 96}, {142, 96}, {166, 226}, {0, 226}}).Offset(2);
  return hood.SmoothUnion(robe, 10);
}

Shape FaceOpening() {
  // The rim, its ink line and the dark face are all taken from this ellipse; resize it here and
  // they follow.
  return Shape::Ellipse({kCx, 80}, 40, 42);
}

}  // namespace

// Meant to lie under the body layer and to be tinted. It paints the torso, its details and
// sleeves, then for the space suit legs, boots and gloves, and finally the headwear in the head's
// smaller scale.
void DrawPrisonerClothes(Canvas& c, int race, Gender gender) {
  Figure f = BuildFigure(gender);
  // Grows the torso by half the outline's width, 4 * 0.5 = 2 units, so cloth lies under the inner
  // half of the ink.
  Shape base = f.torso.Offset(kUniformOutline * 0.5f);
  c.Fill(base, ClothPaint(base));
  DrawClothesDetail(c, f, race, gender);
  // Carry the cloth under the outline the body layer draws, so no gap shows between them.
  Shape under = f.clothes.Offset(kUniformOutline * 0.5f) - f.clothes;
  c.Fill(under, Rgba::Grey(0.6f));
  if (Suited(race)) {
    // Legs, boots and gloves of the space suit.
    if (gender == Gender::Female) c.Fill(f.legs.Offset(1), ToonFor(f.legs, Rgba::Grey(kBootGrey), 3));
    for (const Shape& boot : f.shoes) {
      c.Fill(boot.Offset(1), ToonFor(boot, Rgba::Grey(kBootGrey), 4));
      Sheen(c, boot, Shape::Ellipse(boot.Bounds().Center() + Vec2{-4, -3}, 7, 3), 0.4f);
    }
    for (Vec2 h : f.hands) {
      Shape glove = Shape::Circle(h, f.handR);
      c.Fill(glove.Offset(1), ToonFor(glove, Rgba::Grey(kGloveGrey), 3));
      Sheen(c, glove, Shape::Circle(h + Vec2{-3, -3}, 3.5f), 0.4f);
    }
  }
  BeginHead(c);
  // The cap isn't part of Headwear, so race 0 needs its own branch; HeadwearCloth would paint
  // nothing for it.
  if (race == 0)
    RookieCapCloth(c);
  else
    HeadwearCloth(c, race, gender);
  c.Pop();
}

// Draws from back to front: hair behind the figure, the uniform's outline, legs, shoes, hands, and
// then the head. For cloth areas it draws rings and not fills, since a fill would hide the layer
// underneath. Push and Pop, and PushKeepOut and PopKeepOut, have to stay balanced on every path.
void DrawPrisonerBody(Canvas& c, int race, Gender gender) {
  Figure f = BuildFigure(gender);
  RaceLook look = LookOf(race, gender);
  bool fem = gender == Gender::Female;
  Shape head = HeadShape(race, gender);
  Headwear wear = HeadwearOf(race, gender);

  // Hair that falls behind the body.
  BeginHead(c);
  if (fem && race == 0) Ponytail(c, look.hair);
  // Nothing is drawn where the headwear's cloth shows, until its ink goes on.
  c.PushKeepOut(wear.Area());
  // Ends the head's transform but not the keep-out, which was set up in head coordinates and stays
  // in force through the body and the face until PopKeepOut.
  c.Pop();

  // Outline of the uniform: the uniform itself stays clear for the tinted layer underneath.
  c.Fill(f.clothes.Offset(kUniformOutline) - f.clothes, kInk);
  if (fem) {
    // Taking the clothes out of the legs keeps skin and ink from covering the skirt's cloth.
    Shape legs = f.legs - f.clothes;
    if (Suited(race))
      c.Fill(legs.Offset(4) - legs, kInk);
    else
      Inked(c, legs, ToonFor(legs, look.skin, 3), 4);
    // The legs' ink has just run over the hem, so the uniform's outline is drawn a second time to
    // restore a clean edge.
    c.Fill(f.clothes.Offset(kUniformOutline) - f.clothes, kInk);
  }
  for (const Shape& shoe : f.shoes) {
    if (Suited(race)) {
      // The clothes layer paints the boot itself, so the body layer adds only the ring and skips
      // the shoe's colour.
      c.Fill(shoe.Offset(4.5f) - shoe, kInk);
      continue;
    }
    Inked(c, shoe, ToonFor(shoe, look.shoe, 4), 4.5f);
    Sheen(c, shoe, Shape::Ellipse(shoe.Bounds().Center() + Vec2{-4, -4}, 7, 3), 0.35f);
  }
  for (Vec2 h : f.hands) {
    Shape hand = Shape::Circle(h, f.handR);
    if (Suited(race)) {
      // As with the boots, filling the glove here would hide its tinted cloth.
      c.Fill(hand.Offset(4) - hand, kInk);
      continue;
    }
    SkinPart(c, hand, look.skin, 4);
    c.Fill(Shape::Circle(h + Vec2{-3, -3}, 3), kWhite.WithAlpha(0.25f));
  }

  BeginHead(c);
  switch (race) {
    case 3:
      RobotBack(c, gender);
      break;
    case 4:
      AlienHead(c, head, look.skin, gender);
      break;
    default: {
      if (race != 1) Ears(c, look.skin);  // bikers: under the helmet, or hidden in the beard
      HeadBase(c, head, look.skin);
      Rgba brow = Darker(look.hair, 0.2f);
      if (race == 0) {
        HumanFace(c, look.skin, brow, fem, false);
        if (fem)
          Bangs(c, head, look.hair);
        else
          ShortHair(c, head, look.hair);
        // Last for this race, since it erases the part of the face and hair that lies under the
        // cap.
        RookieCapInk(c);
      } else if (race == 1) {
        if (fem) {
          HumanFace(c, look.skin, brow, true, false);
          LongHairFront(c, head, look.hair);
        } else {
          Vec2 l{67, 77}, r{99, 77};
          Eyes(c, l, r, 6.5f, 8.5f, false);
          c.Fill(Shape::Tapered({56, 64}, {72, 66}, 3.8f, 3.0f) |
                     Shape::Tapered({110, 64}, {94, 66}, 3.8f, 3.0f),
                 kInk);
          Nose(c, look.skin);
          // The beard covers the lower face, so the smile has to come after it.
          Beard(c, look.hair);
          BikerSmile(c);
        }
      } else {
        if (fem) {
          // Before the face, so that cheeks and lashes are painted over the curls where they meet;
          // the earrings follow and hang in front.
          CurlyLocks(c, look.hair);
          HumanFace(c, look.skin, brow, true, false);
          Hoops(c);
        } else {
          HumanFace(c, look.skin, brow, false, true);
          PirateMoustache(c, look.hair);
          EyePatch(c);
        }
      }
      break;
    }
  }
  // Has to come before the two calls below, since the trimmings lie inside the protected area.
  // Ending it sooner would let hair and skin cover the headwear's cloth.
  c.PopKeepOut();
  // The robot's casing gets the wider line because it is the head itself, and the other heads are
  // inked with kOutline as well.
  InkStack(c, wear.parts, race == 3 ? kOutline : 4.5f);
  HeadwearTrim(c, race, gender, head);
  c.Pop();
}

// The cloak is painted in its own dark colour, not in light greys like the uniforms.
void DrawCoverClothes(Canvas& c) {
  Shape cloak = CoverShape();
  const Rgba cloth = Rgba::Hex(0x4a4f5e);
  c.Fill(cloak, ToonFor(cloak, cloth, 10));
  // Folds running down the robe.
  for (float x : {40.0f, 66.0f, 100.0f, 126.0f}) {
    // The lean grows with the distance from the centre line and changes sign across it, so the
    // folds spread outwards as the robe widens.
    float lean = (x - kCx) * 0.18f;
    c.Fill(Shape::Tapered({x, 142}, {x + lean, 214}, 1.2f, 3.5f) & cloak, Rgba{0, 0, 0, 0.18f}, {3.0f});
  }
  // The hood's rim round the face.
  c.Fill(FaceOpening().Offset(9), ToonFor(FaceOpening().Offset(9), Lighter(cloth, 0.12f), 5));
  Sheen(c, cloak, Shape::Ellipse({56, 30}, 26, 11).Rotated(-0.5f, {56, 30}), 0.15f);
}

void DrawCoverBody(Canvas& c) {
  Shape cloak = CoverShape();
  // The ring reaches half a unit into the cloak, so the ink overlaps the cloth below it and no
  // light seam remains.
  c.Fill(cloak.Offset(kOutline) - cloak.Offset(-0.5f), kInk);
  c.Fill(FaceOpening().Offset(9).Outline(1.5f), kInk.WithAlpha(0.6f));
  Shape face = FaceOpening();
  c.Fill(face, paint::Radial({kCx, 96}, 46, Rgba::Hex(0x262833), Rgba::Hex(0x0d0e13)));
  // The question mark, as strokes.
  Shape hook = Shape::Arc({kCx, 68}, 13, kPi * 1.02f, kPi * 2.35f, 6.0f) |
               Shape::Capsule(Vec2{kCx, 68} + Polar(kPi * 2.35f, 13), {kCx, 90}, 6.0f);
  Shape dot = Shape::Circle({kCx, 105}, 6.5f);
  // The hook's straight stroke starts at the arc's end point, computed with the same angle and
  // radius. Changing one without the other would break the hook apart.
  Shape mark = hook | dot;
  c.Shadow(mark, {0, 3}, 6, 0.6f);
  c.Fill(mark, paint::Linear({0, 50}, {0, 112}, Rgba::Grey(1.0f), Rgba::Grey(0.86f)));
}

// Gives the colour for a hand drawn apart from the figure. For the space suit it multiplies the
// glove's grey by the uniform's colour, using the same kGloveGrey as the clothes layer; for other
// races it is the plain skin, whatever the clothes.
Rgba PrisonerHand(int race, Rgba clothes) {
  return Suited(race) ? Rgba::Grey(kGloveGrey) * clothes : LookOf(race, Gender::Male).skin;
}

void DrawPrisoner(Canvas& c, int race, Gender gender, Rgba clothes) {
  // Each layer on its own surface, as the game stacks the two sprites: the body layer clears the cap's
  // shape for the cloth under it, and on one surface that would cut through the cloth and whatever the
  // figure stands in front of.
  Canvas cloth = c.Layer();
  // The tint is set before drawing and on this surface only, so skin, hair and ink on the body's
  // surface keep their own colours.
  cloth.SetTint(clothes);
  DrawPrisonerClothes(cloth, race, gender);
  c.DrawLayer(cloth);
  Canvas body = c.Layer();
  DrawPrisonerBody(body, race, gender);
  c.DrawLayer(body);
}

}  // namespace artgen
