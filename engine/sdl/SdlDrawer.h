#pragma once
// Draws one frame's draw list with an SDL renderer: the camera's colour where no backdrop covers the view,
// world items through the camera, then the canvas letterboxed into the same viewport.
//
// Sprite masks are approximated by their bounding rectangle: a sprite that asks to be visible inside
// (outside) a mask is clipped to (around) the axis-aligned box of the mask that affects its sorting order
// and overlaps it, preferring the mask of its own object tree. The game's masks are the prisoners'
// outlines, so this keeps overlays within their prisoner without a stencil the software renderer lacks.
#include <vector>

#include "engine/DrawList.h"
#include "engine/DrawMasks.h"
#include "engine/Math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Camera;
class SdlSprites;
class SdlText;

class SdlDrawer {
 public:
  SdlDrawer(SDL_Renderer* renderer, SdlSprites& sprites, SdlText& text);
  ~SdlDrawer();
  SdlDrawer(const SdlDrawer&) = delete;
  SdlDrawer& operator=(const SdlDrawer&) = delete;

  // Into the renderer's current viewport, width x height pixels. Without a camera the world is skipped.
  void Draw(const std::vector<DrawItem>& items, const Camera* camera, int width, int height);
  // Renderer calls the last Draw issued.
  int drawCalls() const { return drawCalls_; }

 private:
  using Box = PixelBox;
  // A textured quad in output pixels: dst is the unrotated rect, pivot the rotation centre inside it.
  struct Quad {
    SDL_Texture* texture = nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    float pivotX = 0, pivotY = 0;
    float angle = 0;  // degrees, clockwise on screen
    bool flipX = false;
    bool placeholder = false;  // a sprite the art lacks: outlined, not textured
    bool opaque = false;       // the texture has no see-through pixel
    bool solid = false;        // the texture is one colour all over: drawn as a filled rect
    Color solidColor{1, 1, 1, 1};
    Color color{1, 1, 1, 1};
  };
  using Mask = DrawMask;

  void DrawWorldSprite(const DrawItem& item);
  void DrawWorldText(const DrawItem& item);
  void DrawImage(const DrawItem& item);
  void DrawText(const DrawItem& item);
  void DrawRadial(SDL_Texture* texture, const DrawItem& item, float x, float y, float w, float h);
  void Copy(const Quad& q, const float* srcFraction = nullptr);
  void DrawPlaceholder(const Quad& q);  // srcFraction: x, y, w, h of the texture
  static Box BoundsOf(const Quad& q);
  bool CoversViewport(const DrawItem& item, bool world);
  const Mask* MaskFor(const DrawItem& item, const Box& box) const {
    return engine::MaskFor(masks_, item, box);
  }

  Vector2 WorldToPixels(Vector3 world) const;
  Vector2 CanvasToPixels(Vector2 canvas) const;

  SDL_Renderer* renderer_;
  SdlSprites& sprites_;
  SdlText& text_;
  SDL_Texture* white_ = nullptr;
  std::vector<Mask> masks_;
  // Per frame.
  int width_ = 0, height_ = 0;
  Vector3 eye_{};
  float pixelsPerUnit_ = 1;
  float canvasScale_ = 1;
  Vector2 canvasOrigin_{};  // pixels, y up
  int drawCalls_ = 0;
};

}  // namespace engine
