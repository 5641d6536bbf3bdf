/*
 * Draws shapes, images and layers into a float RGBA buffer whose colours are premultiplied by
 * alpha. Shapes are given in local space and reach pixels through the current transform, which
 * Push and Pop save and restore. Fill samples a shape's signed distance, turns it into coverage,
 * thins that by the active keep-outs and blends through Blit; Clear, DrawImage and DrawLayer write
 * the buffer directly. ToRgba8 comes last and converts to bytes with straight alpha.
 */
#include "Canvas.h"

namespace artgen {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0.0f) {}

// The inverse of ToPixel: removes the translation, turns back by the angle, then divides by the
// scale, which therefore must not be zero.
Vec2 Canvas::ToLocal(const Transform& xf, Vec2 pixel) {
  Vec2 v = pixel - xf.translate;
  return Vec2{v.x * xf.cos + v.y * xf.sin, -v.x * xf.sin + v.y * xf.cos} / xf.scale;
}

Vec2 Canvas::ToPixel(Vec2 local) const {
  Vec2 v = local * xf_.scale;
  return xf_.translate + Vec2{v.x * xf_.cos - v.y * xf_.sin, v.x * xf_.sin + v.y * xf_.cos};
}

void Canvas::Push() {
  stack_.push_back(xf_);
}

// Without a matching Push this leaves the transform as it is. Tint and keep-outs are not part of
// the saved state.
void Canvas::Pop() {
  if (stack_.empty()) return;
  xf_ = stack_.back();
  stack_.pop_back();
}

// Stores the transform of this moment, so later moves of the canvas do not shift the blocked area.
void Canvas::PushKeepOut(const Shape& shape) {
  keepOuts_.push_back({shape, xf_});
}

void Canvas::PopKeepOut() {
  if (!keepOuts_.empty()) keepOuts_.pop_back();
}

// Returns 0 inside a keep-out, 1 well outside and a smooth value within half a pixel width of its
// edge. Several keep-outs multiply: a pixel on the edges of two gets 0.5 * 0.5 = 0.25.
float Canvas::Open(Vec2 pixel, float half) const {
  float open = 1.0f;
  for (const KeepOut& k : keepOuts_) {
    open *= SmoothStep(-half, half, k.shape.Distance(ToLocal(k.xf, pixel)) * k.xf.scale);
    if (open <= 0.0f) break;
  }
  return open;
}

// The step is in local units: at scale 2 without rotation, (3, 0) moves the origin by 6 pixels.
void Canvas::Translate(Vec2 t) {
  xf_.translate = ToPixel(t);
}
void Canvas::Scale(float s) {
  xf_.scale *= s;
}
// The point conversions read the cached cos and sin, so these must change together with rotation.
void Canvas::Rotate(float angle) {
  xf_.rotation += angle;
  xf_.cos = std::cos(xf_.rotation);
  xf_.sin = std::sin(xf_.rotation);
}

// Takes straight colour and stores it premultiplied: red 1 at alpha 0.5 over an empty pixel
// becomes 0.5 with alpha 0.5. Erase ignores the colour and shrinks all four channels alike, which
// keeps the remaining hue. The index is not checked.
void Canvas::Blit(int index, Rgba c, float coverage, Blend blend) {
  float* px = &pixels_[static_cast<size_t>(index) * 4];
  float a = Clamp01(c.a * coverage);
  switch (blend) {
    case Blend::Over:
      px[0] = c.r * a + px[0] * (1 - a);
      px[1] = c.g * a + px[1] * (1 - a);
      px[2] = c.b * a + px[2] * (1 - a);
      px[3] = a + px[3] * (1 - a);
      break;
    case Blend::Erase:
      for (int i = 0; i < 4; ++i) px[i] *= (1 - a);
      break;
    case Blend::Add:
      px[0] = std::min(1.0f, px[0] + c.r * a);
      px[1] = std::min(1.0f, px[1] + c.g * a);
      px[2] = std::min(1.0f, px[2] + c.b * a);
      px[3] = std::min(1.0f, px[3] + a);
      break;
  }
}

void Canvas::Fill(const Shape& shape, const Paint& paint, FillStyle style) {
  const Box& lb = shape.Bounds();
  if (lb.Empty()) return;
  // A minimum width keeps the two edges of SmoothStep apart, even for a feather of 0.
  float feather = std::max(style.feather, 0.5f);
  // Pixel bounds of the local box; unbounded shapes cover the canvas.
  Box pb;
  Box big{{-1e6f, -1e6f}, {1e6f, 1e6f}};
  Box clamped = lb.Intersected(big);
  Vec2 corners[4] = {
      clamped.min, {clamped.max.x, clamped.min.y}, clamped.max, {clamped.min.x, clamped.max.y}};
  for (Vec2 c : corners) pb = pb.Including(ToPixel(c));
  // Grown before clipping, so the soft rim outside the shape's bounds is drawn too.
  pb = pb.Grown(feather + 1)
           .Intersected(Box{{0, 0}, {static_cast<float>(width_), static_cast<float>(height_)}});
  if (pb.Empty()) return;
  int x0 = static_cast<int>(std::floor(pb.min.x)), y0 = static_cast<int>(std::floor(pb.min.y));
  int x1 = std::min(width_, static_cast<int>(std::ceil(pb.max.x)));
  int y1 = std::min(height_, static_cast<int>(std::ceil(pb.max.y)));
  const float scale = xf_.scale;
  const float half = feather * 0.5f;
  constexpr int kTile = 8;
  // 0.7072 times the tile size is half its diagonal, about 5.66 pixels. A tile whose centre lies
  // farther from the shape than that plus the soft edge cannot contain a covered pixel. This
  // relies on Distance not overstating the true distance.
  const float tileReach = kTile * 0.7072f + half + 1.0f;
  for (int ty = y0; ty < y1; ty += kTile) {
    for (int tx = x0; tx < x1; tx += kTile) {
      int tx1 = std::min(tx + kTile, x1), ty1 = std::min(ty + kTile, y1);
      Vec2 centre{(tx + tx1) * 0.5f, (ty + ty1) * 0.5f};
      if (shape.Distance(ToLocal(centre)) * scale > tileReach) continue;
      for (int y = ty; y < ty1; ++y) {
        for (int x = tx; x < tx1; ++x) {
          Vec2 local = ToLocal({x + 0.5f, y + 0.5f});
          float d = shape.Distance(local);
          float coverage = 1.0f - SmoothStep(-half, half, d * scale);
          if (coverage > 0.0f && !keepOuts_.empty()) coverage *= Open({x + 0.5f, y + 0.5f}, 0.5f);
          if (coverage <= 0.0f) continue;
          // The paint receives local coordinates and an unscaled distance, so patterns grow with
          // the transform.
          Rgba c = paint(local, d) * tint_;
          Blit(y * width_ + x, c, coverage * style.opacity, style.blend);
        }
      }
    }
  }
}

void Canvas::Fill(const Shape& shape, Rgba color, FillStyle style) {
  Fill(shape, paint::Solid(color), style);
}

void Canvas::Shadow(const Shape& shape, Vec2 offset, float blur, float alpha, Rgba color) {
  // Offsets are in pixels whatever the transform, so shadows fall the same way everywhere.
  Vec2 localOffset = artgen::Rotate(offset, -xf_.rotation) / xf_.scale;
  // A white tint is set for the call, so the shadow keeps its own colour; the old tint is put back
  // afterwards.
  Rgba tint = tint_;
  tint_ = Rgba{1, 1, 1, 1};
  Fill(shape.Translated(localOffset), color.WithAlpha(alpha), {blur, 1.0f, Blend::Over});
  tint_ = tint;
}

void Canvas::Clear(Rgba color) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = color.r * color.a;
    pixels_[i + 1] = color.g * color.a;
    pixels_[i + 2] = color.b * color.a;
    pixels_[i + 3] = color.a;
  }
}

// The target box is in pixels and ignores the transform, tint and keep-outs. Samples are bilinear,
// and mixing premultiplied values keeps transparent texels from darkening the edges.
void Canvas::DrawImage(const Canvas& src, Box dst, float opacity) {
  Box pb = dst.Intersected(Box{{0, 0}, {static_cast<float>(width_), static_cast<float>(height_)}});
  if (pb.Empty()) return;
  float sx = src.width_ / dst.Size().x, sy = src.height_ / dst.Size().y;
  int x0 = static_cast<int>(std::floor(pb.min.x)), y0 = static_cast<int>(std::floor(pb.min.y));
  int x1 = static_cast<int>(std::ceil(pb.max.x)), y1 = static_cast<int>(std::ceil(pb.max.y));
  for (int y = y0; y < y1; ++y) {
    // Maps pixel centre to texel centre. Doubling a 2-pixel image from 0, y = 1 gives 1.5 * 0.5 -
    // 0.5 = 0.25; y = 0 gives -0.25, which the clamp turns into the first row.
    float v = (y + 0.5f - dst.min.y) * sy - 0.5f;
    int iy = static_cast<int>(std::floor(v));
    float fy = v - iy;
    int ya = std::clamp(iy, 0, src.height_ - 1), yb = std::clamp(iy + 1, 0, src.height_ - 1);
    for (int x = x0; x < x1; ++x) {
      float u = (x + 0.5f - dst.min.x) * sx - 0.5f;
      int ix = static_cast<int>(std::floor(u));
      float fx = u - ix;
      int xa = std::clamp(ix, 0, src.width_ - 1), xb = std::clamp(ix + 1, 0, src.width_ - 1);
      const float* p00 = &src.pixels_[(static_cast<size_t>(ya) * src.width_ + xa) * 4];
      const float* p10 = &src.pixels_[(static_cast<size_t>(ya) * src.width_ + xb) * 4];
      const float* p01 = &src.pixels_[(static_cast<size_t>(yb) * src.width_ + xa) * 4];
      const float* p11 = &src.pixels_[(static_cast<size_t>(yb) * src.width_ + xb) * 4];
      float s[4];
      for (int i = 0; i < 4; ++i) s[i] = Mix(Mix(p00[i], p10[i], fx), Mix(p01[i], p11[i], fx), fy) * opacity;
      float* px = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      for (int i = 0; i < 4; ++i) px[i] = s[i] + px[i] * (1 - s[3]);
    }
  }
}

// An empty canvas of equal size that starts with the same transform but no saved states or
// keep-outs.
Canvas Canvas::Layer() const {
  Canvas layer(width_, height_);
  layer.xf_ = xf_;
  return layer;
}

void Canvas::DrawLayer(const Canvas& layer) {
  // Layers are combined pixel by pixel, so one of another size is ignored.
  if (layer.width_ != width_ || layer.height_ != height_) return;
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    const float* s = &layer.pixels_[i];
    if (s[3] <= 0.0f) continue;
    float* px = &pixels_[i];
    for (int k = 0; k < 4; ++k) px[k] = s[k] + px[k] * (1 - s[3]);
  }
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  const size_t count = static_cast<size_t>(width_) * height_;
  std::vector<uint8_t> out(count * 4, 0);
  auto toByte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
  for (size_t i = 0; i < count; ++i) {
    const float* p = &pixels_[i * 4];
    uint8_t a = toByte(p[3]);
    // Skipping pixels that round to alpha 0 also avoids dividing by a zero alpha below.
    if (a == 0) continue;
    out[i * 4 + 0] = toByte(p[0] / p[3]);
    out[i * 4 + 1] = toByte(p[1] / p[3]);
    out[i * 4 + 2] = toByte(p[2] / p[3]);
    out[i * 4 + 3] = a;
  }
  // Edge bleed: a few rings of transparent pixels take the mean colour of their coloured neighbours.
  std::vector<uint8_t> filled(count, 0);
  bool anyClear = false;
  for (size_t i = 0; i < count; ++i) {
    filled[i] = out[i * 4 + 3] > 0;
    anyClear = anyClear || !filled[i];
  }
  if (!anyClear) return out;
  std::vector<size_t> ring;
  // Each pass widens the coloured area by one pixel while alpha stays 0, so texture filtering at
  // the border does not blend in black.
  for (int pass = 0; pass < 3; ++pass) {
    ring.clear();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        size_t i = static_cast<size_t>(y) * width_ + x;
        if (filled[i]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            size_t j = static_cast<size_t>(ny) * width_ + nx;
            if (filled[j] != 1) continue;
            for (int k = 0; k < 3; ++k) sum[k] += out[j * 4 + k];
            ++n;
          }
        }
        if (n == 0) continue;
        for (int k = 0; k < 3; ++k) out[i * 4 + k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
        ring.push_back(i);
      }
    }
    // New pixels are marked after the scan, so they cannot feed neighbours in the same pass and
    // the result does not depend on scan direction.
    for (size_t i : ring) filled[i] = 2;
    for (size_t i = 0; i < count; ++i)
      if (filled[i] == 2) filled[i] = 1;
  }
  return out;
}

}  // namespace artgen
