#pragma once

#include <cstdint>
#include <vector>

#include "Color.h"
#include "Geometry.h"
#include "Paint.h"
#include "Shape.h"

namespace artgen {

enum class Blend {
  Over,   // normal painting
  Erase,  // removes what is there, by the shape's coverage
  Add     // lightens, for glows
};

struct FillStyle {
  float feather = 1.0f;  // width in pixels of the soft edge; large values give blurred shadows and glows
  float opacity = 1.0f;
  Blend blend = Blend::Over;
};

// RGBA drawing surface, premultiplied floats, y down. Shapes are given in local coordinates that the
// current transform (translate, uniform scale, rotate) maps to pixels.
class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  void Fill(const Shape& shape, const Paint& paint, FillStyle style = {});
  void Fill(const Shape& shape, Rgba color, FillStyle style = {});
  // Soft drop shadow of a shape: offset and blur are in pixels.
  void Shadow(const Shape& shape, Vec2 offset, float blur, float alpha, Rgba color = Rgba{0, 0, 0, 1});
  // Fills the whole surface.
  void Clear(Rgba color);
  // Bilinear copy of src into the pixel rectangle dst (no transform), composited over.
  void DrawImage(const Canvas& src, Box dst, float opacity = 1.0f);
  // A clear surface of the same size under the same transform, to paint one part of a picture on by
  // itself: what that part erases stays within it. DrawLayer puts it back over this one, pixel for pixel.
  Canvas Layer() const;
  void DrawLayer(const Canvas& layer);

  void Push();
  void Pop();
  void Translate(Vec2 t);
  void Scale(float s);
  void Rotate(float angle);
  // Every paint is multiplied by this colour until it is reset to white.
  void SetTint(Rgba tint) { tint_ = tint; }
  // Until the matching PopKeepOut, fills leave this shape's area (in the current local coordinates, kept
  // whatever the transform does later) as it is: a layer can leave a hole for the layer under it.
  void PushKeepOut(const Shape& shape);
  void PopKeepOut();

  // Straight-alpha RGBA8. Colour is carried a few pixels out into transparent areas so that filtered
  // sampling in the game does not darken the edges.
  std::vector<uint8_t> ToRgba8() const;

 private:
  struct Transform {
    Vec2 translate{0, 0};
    float scale = 1;
    float rotation = 0;
    float cos = 1, sin = 0;  // of rotation, kept so pixels need no trigonometry
  };

  struct KeepOut {
    Shape shape;
    Transform xf;
  };

  static Vec2 ToLocal(const Transform& xf, Vec2 pixel);
  Vec2 ToLocal(Vec2 pixel) const { return ToLocal(xf_, pixel); }
  Vec2 ToPixel(Vec2 local) const;
  // How much of a pixel the keep-out areas leave open to painting, 0 to 1.
  float Open(Vec2 pixel, float half) const;
  void Blit(int index, Rgba c, float coverage, Blend blend);

  int width_, height_;
  std::vector<float> pixels_;
  Transform xf_;
  std::vector<Transform> stack_;
  std::vector<KeepOut> keepOuts_;
  Rgba tint_{1, 1, 1, 1};
};

}  // namespace artgen
