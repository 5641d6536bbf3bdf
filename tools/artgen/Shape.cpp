/*
 * Builds 2D shapes as signed distance functions, negative inside and positive outside, each paired
 * with a box that encloses it. Primitives capture their parameters in a closure; combinators and
 * transforms capture copies of their operand shapes, so a drawing becomes a tree of closures
 * evaluated point by point. The boxes matter as much as the distances, because Union uses them to
 * skip parts, so a box that is too small loses geometry while a loose one only costs time. Free
 * functions at the end turn curves into point lists for Polygon and Stroke.
 */
#include "Shape.h"

#include <memory>

namespace artgen {

namespace {

Box BoundsOf(const std::vector<Vec2>& pts) {
  Box b;
  for (Vec2 p : pts) b = b.Including(p);
  return b;
}

// Projects p onto the segment and clamps to its ends. For a=(0,0), b=(10,0), p=(13,4) the raw h of
// 1.3 becomes 1, giving distance 5. A zero-length segment falls back to the distance from a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float denom = Dot(ba, ba);
  float h = denom > 0 ? Clamp01(Dot(pa, ba) / denom) : 0.0f;
  return Length(pa - ba * h);
}

}  // namespace

Shape Shape::Circle(Vec2 c, float r) {
  return Shape([c, r](Vec2 p) { return Length(p - c) - r; }, Box::Around(c, {r, r}));
}

Shape Shape::Ellipse(Vec2 c, float rx, float ry) {
  if (std::abs(rx - ry) < 1e-4f) return Circle(c, rx);
  // The distance is a gradient-scaled estimate, exact on the outline but approximate elsewhere.
  return Shape(
      [c, rx, ry](Vec2 p) {
        Vec2 q = p - c;
        float k0 = Length(Vec2{q.x / rx, q.y / ry});
        float k1 = Length(Vec2{q.x / (rx * rx), q.y / (ry * ry)});
        // At the centre k1 vanishes and the quotient is undefined; the nearest outline point there
        // lies along the shorter radius.
        if (k1 < 1e-9f) return -std::min(rx, ry);
        return k0 * (k0 - 1.0f) / k1;
      },
      Box::Around(c, {rx, ry}));
}

Shape Shape::RoundRect(Vec2 c, Vec2 half, float radius) {
  // A radius above the smaller half extent would push the corner centres past the middle: half
  // {50, 20} with radius 30 is cut to 20.
  radius = std::min(radius, std::min(half.x, half.y));
  return Shape(
      [c, half, radius](Vec2 p) {
        Vec2 q{std::abs(p.x - c.x) - half.x + radius, std::abs(p.y - c.y) - half.y + radius};
        Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        // The first term measures points beyond the inner, radius-shrunk box, the second gives the
        // depth of points within it; at most one is non-zero.
        return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
      },
      Box::Around(c, half));
}

Shape Shape::Capsule(Vec2 a, Vec2 b, float r) {
  return Shape([a, b, r](Vec2 p) { return SegmentDistance(p, a, b) - r; }, Box::Of(a, b).Grown(r));
}

Shape Shape::Tapered(Vec2 a, Vec2 b, float ra, float rb) {
  // Uneven capsule: exact enough for strokes whose radii differ moderately.
  return Shape(
      [a, b, ra, rb](Vec2 p) {
        Vec2 pa = p - a, ba = b - a;
        float denom = Dot(ba, ba);
        float h = denom > 0 ? Clamp01(Dot(pa, ba) / denom) : 0.0f;
        return Length(pa - ba * h) - Mix(ra, rb, h);
      },
      Box::Of(a, b).Grown(std::max(ra, rb)));
}

Shape Shape::Polygon(std::vector<Vec2> points) {
  // Must run before points is moved from below. The shared pointer lets copies of the closure
  // share one vertex list.
  Box bounds = BoundsOf(points);
  auto pts = std::make_shared<const std::vector<Vec2>>(std::move(points));
  return Shape(
      [pts](Vec2 p) {
        const std::vector<Vec2>& v = *pts;
        size_t n = v.size();
        if (n < 3) return 1e30f;
        // Squared distances are compared in the loop, so a single square root at the end is
        // enough.
        float d = Dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
          Vec2 e = v[j] - v[i];
          Vec2 w = p - v[i];
          float ee = Dot(e, e);
          Vec2 b = w - e * (ee > 0 ? Clamp01(Dot(w, e) / ee) : 0.0f);
          d = std::min(d, Dot(b, b));
          // Even-odd crossing test: s flips for each edge crossed by a horizontal ray from p. An
          // edge owns its lower end but not its upper one, so a vertex shared by two edges is not
          // miscounted, and horizontal edges never flip the sign.
          bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
          if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
      },
      bounds);
}

Shape Shape::Stroke(std::vector<Vec2> points, float r) {
  Box bounds = BoundsOf(points).Grown(r);
  auto pts = std::make_shared<const std::vector<Vec2>>(std::move(points));
  return Shape(
      [pts, r](Vec2 p) {
        const std::vector<Vec2>& v = *pts;
        if (v.empty()) return 1e30f;
        float d = Length(p - v[0]);
        for (size_t i = 1; i < v.size(); ++i) d = std::min(d, SegmentDistance(p, v[i - 1], v[i]));
        return d - r;
      },
      bounds);
}

Shape Shape::Ring(Vec2 c, float r, float halfWidth) {
  return Shape([c, r, halfWidth](Vec2 p) { return std::abs(Length(p - c) - r) - halfWidth; },
               Box::Around(c, {r + halfWidth, r + halfWidth}));
}

Shape Shape::Arc(Vec2 c, float r, float from, float to, float halfWidth) {
  // About 12 segments per radian, at least 8: a half turn gets 37, a 0.5 radian arc gets 8.
  int segments = std::max(8, static_cast<int>(std::abs(to - from) * 12));
  return Stroke(ArcPoints(c, r, r, from, to, segments), halfWidth);
}

Shape Shape::Star(Vec2 c, int points, float outer, float inner, float rotation) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    float ang = rotation + kPi * i / points - kPi / 2;
    v.push_back(c + Polar(ang, (i % 2 == 0) ? outer : inner));
  }
  return Polygon(std::move(v));
}

Shape Shape::StripesY(float period, float width, float phase) {
  return Shape(
      [period, width, phase](Vec2 p) {
        float t = p.y - phase;
        // Flooring keeps m within one period for negative t too. With period 10, width 4 and phase
        // 0, each stripe covers 3 to 7 of its period, and y = -4 maps to m = 6.
        float m = t - period * std::floor(t / period);
        return std::abs(m - period * 0.5f) - width * 0.5f;
      },
      Box::Infinite());
}

Shape Shape::HalfPlane(Vec2 origin, Vec2 normal) {
  Vec2 n = Normalize(normal);
  // The normal points out of the filled side.
  return Shape([origin, n](Vec2 p) { return Dot(p - origin, n); }, Box::Infinite());
}

// Zero inside the box, so it can serve as a lower bound for points outside a part. An empty box
// reports a huge distance and so is passed over in Union.
float Shape::BoundsDistance(Vec2 p) const {
  if (bounds_.Empty()) return 1e30f;
  float dx = std::max(std::max(bounds_.min.x - p.x, p.x - bounds_.max.x), 0.0f);
  float dy = std::max(std::max(bounds_.min.y - p.y, p.y - bounds_.max.y), 0.0f);
  return std::sqrt(dx * dx + dy * dy);
}

Shape Shape::Union(std::vector<Shape> parts) {
  Box bounds;
  for (const Shape& s : parts) bounds = bounds.United(s.bounds_);
  auto list = std::make_shared<const std::vector<Shape>>(std::move(parts));
  Shape out(
      [list](Vec2 p) {
        const std::vector<Shape>& v = *list;
        // Start with the part whose bounds are nearest, then visit only parts that could be nearer still.
        // A part whose bounds are no nearer than the best distance so far cannot change the minimum.
        size_t first = 0;
        float firstBound = 1e30f;
        for (size_t i = 0; i < v.size(); ++i) {
          float b = v[i].BoundsDistance(p);
          if (b < firstBound) {
            firstBound = b;
            first = i;
          }
        }
        float best = v.empty() ? 1e30f : v[first].Distance(p);
        for (size_t i = 0; i < v.size(); ++i) {
          // Box distances never drop below zero, so once best is zero or less the remaining parts
          // are all skipped.
          if (i == first || v[i].BoundsDistance(p) >= best) continue;
          best = std::min(best, v[i].Distance(p));
        }
        return best;
      },
      bounds);
  // Kept so operator| can splice the parts into one flat list; a | b | c then searches three
  // siblings instead of a nested union.
  out.parts_ = list;
  return out;
}

Shape Shape::operator|(const Shape& o) const {
  // A shape without a function acts as the neutral element, so a union can be accumulated from a
  // default one.
  if (!fn_) return o;
  if (!o.fn_) return *this;
  std::vector<Shape> parts;
  for (const Shape* s : {this, &o}) {
    if (s->parts_)
      parts.insert(parts.end(), s->parts_->begin(), s->parts_->end());
    else
      parts.push_back(*s);
  }
  return Union(std::move(parts));
}

Shape Shape::operator&(const Shape& o) const {
  Shape a = *this, b = o;
  return Shape([a, b](Vec2 p) { return std::max(a.Distance(p), b.Distance(p)); },
               bounds_.Intersected(o.bounds_));
}

Shape Shape::operator-(const Shape& o) const {
  Shape a = *this, b = o;
  // Cutting away can only shrink the shape, so the left operand's bounds still enclose the result.
  return Shape([a, b](Vec2 p) { return std::max(a.Distance(p), -b.Distance(p)); }, bounds_);
}

Shape Shape::SmoothUnion(const Shape& o, float k) const {
  Shape a = *this, b = o;
  return Shape(
      [a, b, k](Vec2 p) {
        float d1 = a.Distance(p), d2 = b.Distance(p);
        // k is the blend width and must be positive. Where the distances differ by k or more, h
        // clamps and the result is the plain minimum. Where they are equal the surface swells
        // most, by k / 4: k = 8 with both at 2 gives 0. The bounds grow by that same amount.
        float h = Clamp01(0.5f + 0.5f * (d2 - d1) / k);
        return Mix(d2, d1, h) - k * h * (1.0f - h);
      },
      bounds_.United(o.bounds_).Grown(k * 0.25f));
}

Shape Shape::Offset(float r) const {
  Shape a = *this;
  // A negative r shrinks the shape, and the old bounds still enclose it.
  return Shape([a, r](Vec2 p) { return a.Distance(p) - r; }, r > 0 ? bounds_.Grown(r) : bounds_);
}

Shape Shape::Outline(float halfWidth) const {
  Shape a = *this;
  return Shape([a, halfWidth](Vec2 p) { return std::abs(a.Distance(p)) - halfWidth; },
               bounds_.Grown(halfWidth));
}

Shape Shape::Translated(Vec2 t) const {
  Shape a = *this;
  return Shape([a, t](Vec2 p) { return a.Distance(p - t); }, Box{bounds_.min + t, bounds_.max + t});
}

Shape Shape::Rotated(float angle, Vec2 pivot) const {
  Shape a = *this;
  Box b;
  if (!bounds_.Empty()) {
    Vec2 corners[4] = {
        bounds_.min, {bounds_.max.x, bounds_.min.y}, bounds_.max, {bounds_.min.x, bounds_.max.y}};
    // The new box encloses the turned corners of the old one, so repeated rotations loosen it.
    for (Vec2 c : corners) b = b.Including(pivot + Rotate(c - pivot, angle));
  }
  const float c = std::cos(angle), s = std::sin(angle);
  return Shape(
      [a, c, s, pivot](Vec2 p) {
        Vec2 v = p - pivot;
        // Applies the inverse rotation to the sample point, which turns the shape itself by
        // +angle.
        return a.Distance(pivot + Vec2{v.x * c + v.y * s, -v.x * s + v.y * c});
      },
      b);
}

Shape Shape::Scaled(float s, Vec2 pivot) const {
  Shape a = *this;
  Box b{pivot + (bounds_.min - pivot) * s, pivot + (bounds_.max - pivot) * s};
  // Multiplying by s returns the distance to outer units. s must be positive: zero divides by
  // zero, and a negative value swaps the box's min and max.
  return Shape([a, s, pivot](Vec2 p) { return a.Distance(pivot + (p - pivot) / s) * s; }, b);
}

Shape Shape::MirroredX(float axisX) const {
  Shape a = *this;
  // Reflection swaps left and right, so the new min comes from the old max: axis 100 turns 20..60
  // into 140..180.
  Box b{{2 * axisX - bounds_.max.x, bounds_.min.y}, {2 * axisX - bounds_.min.x, bounds_.max.y}};
  return Shape([a, axisX](Vec2 p) { return a.Distance({2 * axisX - p.x, p.y}); }, b);
}

// Samples the distance on a grid once, then interpolates, trading detail finer than a cell for
// cheap lookups. Needs finite bounds and a positive cell, since both set the grid size.
Shape Shape::Baked(float cell, float margin) const {
  if (bounds_.Empty()) return *this;
  Box area = bounds_.Grown(margin);
  // One more sample than cells: width 10 with cell 4 needs 3 cells and 4 samples.
  int nx = static_cast<int>(std::ceil(area.Size().x / cell)) + 1;
  int ny = static_cast<int>(std::ceil(area.Size().y / cell)) + 1;
  auto grid = std::make_shared<std::vector<float>>(static_cast<size_t>(nx) * ny);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x)
      (*grid)[static_cast<size_t>(y) * nx + x] = Distance(area.min + Vec2{x * cell, y * cell});
  Shape exact = *this;
  return Shape(
      [grid, exact, area, cell, nx, ny](Vec2 p) {
        float u = (p.x - area.min.x) / cell, v = (p.y - area.min.y) / cell;
        // Interpolation reads the next column and row, so points off the grid or on its last line
        // use the exact shape.
        if (u < 0 || v < 0 || u >= nx - 1 || v >= ny - 1) return exact.Distance(p);
        int ix = static_cast<int>(u), iy = static_cast<int>(v);
        float fx = u - ix, fy = v - iy;
        const float* row = &(*grid)[static_cast<size_t>(iy) * nx + ix];
        return Mix(Mix(row[0], row[1], fx), Mix(row[nx], row[nx + 1], fx), fy);
      },
      bounds_);
}

// Returns segments + 1 points including both ends; segments must be at least 1, as zero makes t
// undefined.
std::vector<Vec2> QuadPoints(Vec2 p0, Vec2 p1, Vec2 p2, int segments) {
  std::vector<Vec2> out;
  for (int i = 0; i <= segments; ++i) {
    float t = static_cast<float>(i) / segments, u = 1 - t;
    out.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
  }
  return out;
}

std::vector<Vec2> CubicPoints(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int segments) {
  std::vector<Vec2> out;
  for (int i = 0; i <= segments; ++i) {
    float t = static_cast<float>(i) / segments, u = 1 - t;
    out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
  }
  return out;
}

std::vector<Vec2> ArcPoints(Vec2 c, float rx, float ry, float from, float to, int segments) {
  std::vector<Vec2> out;
  for (int i = 0; i <= segments; ++i) {
    float a = Mix(from, to, static_cast<float>(i) / segments);
    out.push_back(c + Vec2{std::cos(a) * rx, std::sin(a) * ry});
  }
  return out;
}

void AppendPoints(std::vector<Vec2>& into, const std::vector<Vec2>& more) {
  size_t start = 0;
  // Drops a repeated joint so chained curves don't gain a zero-length edge.
  if (!into.empty() && !more.empty() && Length(into.back() - more.front()) < 1e-4f) start = 1;
  into.insert(into.end(), more.begin() + static_cast<std::ptrdiff_t>(start), more.end());
}

}  // namespace artgen
