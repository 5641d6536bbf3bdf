/*
 * Turns a list of draw items into SDL renderer calls for one frame. Draw first sets the world and
 * canvas mappings and the mask boxes, which the other methods read, and then sends the items in
 * list order to the method for their kind. These build a Quad in output pixels, y down, and pass
 * it to Copy, which culls it and picks a filled rect, a texture copy or a placeholder; a partial
 * radial fill becomes a triangle fan instead. Sprite and label textures come from SdlSprites and
 * SdlText, whose EndFrame must follow the last draw; only white_ is owned here.
 */
#include "engine/sdl/SdlDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/sdl/SdlSprites.h"
#include "engine/sdl/SdlText.h"

namespace engine {

namespace {

// Clamps first, because casting a float beyond the range of Uint8 is undefined. The added half
// rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Channel(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<Uint8>(v * 255.0f + 0.5f);
}

// Returns null when SDL cannot make the surface or the texture; Copy then skips the plain images
// that would use it.
SDL_Texture* MakeWhite(SDL_Renderer* renderer) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, SdlSprites& sprites, SdlText& text)
    : renderer_(renderer), sprites_(sprites), text_(text), white_(MakeWhite(renderer)) {}

SdlDrawer::~SdlDrawer() {
  if (white_) SDL_DestroyTexture(white_);
}

Vector2 SdlDrawer::WorldToPixels(Vector3 world) const {
  // World y grows upwards and pixel y downwards, hence the minus. In an 800 x 600 view with the
  // eye at the origin and 60 pixels per unit, world (1, 2) lands on pixel (460, 180).
  return {width_ * 0.5f + (world.x - eye_.x) * pixelsPerUnit_,
          height_ * 0.5f - (world.y - eye_.y) * pixelsPerUnit_};
}

Vector2 SdlDrawer::CanvasToPixels(Vector2 canvas) const {
  // The canvas and canvasOrigin_ both measure y from the bottom, so the sum is taken from height_
  // to get a pixel row.
  return {canvasOrigin_.x + canvas.x * canvasScale_, height_ - (canvasOrigin_.y + canvas.y * canvasScale_)};
}

// The axis-aligned box of the quad after its turn: each corner is taken relative to the pivot,
// rotated, and the extremes are kept. A 100 x 20 quad turned by 90 degrees about its centre gives
// a box 20 wide and 100 high around the same centre.
SdlDrawer::Box SdlDrawer::BoundsOf(const Quad& q) {
  if (q.angle == 0) return {q.x, q.y, q.x + q.w, q.y + q.h};
  const float a = q.angle * Mathf::Deg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  const float cx = q.x + q.pivotX, cy = q.y + q.pivotY;
  // Starts inside out, so the first corner replaces all four limits.
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  const float xs[2] = {-q.pivotX, q.w - q.pivotX};
  const float ys[2] = {-q.pivotY, q.h - q.pivotY};
  for (float dx : xs) {
    for (float dy : ys) {
      // With y down, this formula turns clockwise for a positive angle, which agrees with
      // SDL_RenderCopyExF. Culling and masks rely on that match.
      const float x = cx + dx * c - dy * s;
      const float y = cy + dx * s + dy * c;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

void SdlDrawer::DrawPlaceholder(const Quad& q) {
  // A see-through fill with a thin solid border, the same at any size, in the item's tint.
  const float a = q.angle * Mathf::Deg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  const float cx = q.x + q.pivotX, cy = q.y + q.pivotY;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  // Adds one rectangle, given relative to the quad's top left, with its corners turned about the
  // pivot. Its two triangles share the diagonal from corner 0 to corner 2, and base shifts their
  // indices past the rectangles already added.
  auto quad = [&](float x0, float y0, float x1, float y1, float alpha) {
    const SDL_Color tint{Channel(q.color.r), Channel(q.color.g), Channel(q.color.b),
                         Channel(q.color.a * alpha)};
    const int base = static_cast<int>(vertices.size());
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
      const float dx = xs[i] - q.pivotX, dy = ys[i] - q.pivotY;
      vertices.push_back({{cx + dx * c - dy * s, cy + dx * s + dy * c}, tint, {0, 0}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  };
  // Border width: 2 pixels, or a quarter of the shorter side if that is less. A side of 4 gives 1,
  // so at least half of the shorter side is left for the fill.
  const float t = std::min(2.0f, std::min(q.w, q.h) * 0.25f);
  quad(t, t, q.w - t, q.h - t, 0.3f);
  // The side strips end where the top and bottom strips begin. Overlapping corners would be
  // blended twice and look darker than the rest of the border.
  quad(0, 0, q.w, t, 0.85f);
  quad(0, q.h - t, q.w, q.h, 0.85f);
  quad(0, t, t, q.h - t, 0.85f);
  quad(q.w - t, t, q.w, q.h - t, 0.85f);
  SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
  ++drawCalls_;
}

// srcFraction is the part of the texture to sample, as fractions of its size, or null for all of
// it. Placeholders and filled rects ignore it, as they sample no texture.
void SdlDrawer::Copy(const Quad& q, const float* srcFraction) {
  if ((!q.texture && !q.placeholder) || q.w <= 0 || q.h <= 0) return;
  // Culling needs the turned box: the unrotated rect can lie off screen while the turned one
  // reaches into view.
  const Box b = BoundsOf(q);
  if (b.x1 < 0 || b.y1 < 0 || b.x0 > width_ || b.y0 > height_) return;  // off screen
  if (q.placeholder) return DrawPlaceholder(q);
  // A turned quad of one colour takes the texture path below, because SDL_RenderFillRectF cannot
  // rotate.
  if (q.solid && q.angle == 0) {
    // One colour all over: a filled rect, no texture to sample.
    const Color c = q.color * q.solidColor;
    const Uint8 a = Channel(c.a);
    SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Channel(c.r), Channel(c.g), Channel(c.b), a);
    const SDL_FRect rect{q.x, q.y, q.w, q.h};
    SDL_RenderFillRectF(renderer_, &rect);
    // Put back because SDL_RenderGeometry without a texture, as in DrawPlaceholder, blends by the
    // renderer's mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
    return;
  }
  // Tint, alpha and blend mode are state of the texture, which several items can share, so they
  // are set anew before each copy.
  SDL_SetTextureColorMod(q.texture, Channel(q.color.r), Channel(q.color.g), Channel(q.color.b));
  const Uint8 alpha = Channel(q.color.a);
  SDL_SetTextureAlphaMod(q.texture, alpha);
  // Opaque art at full alpha covers what is under it: a plain copy, no blending.
  SDL_SetTextureBlendMode(q.texture, q.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Rect src;
  const SDL_Rect* srcp = nullptr;
  if (srcFraction) {
    int tw = 0, th = 0;
    SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th);
    src.x = static_cast<int>(std::lround(srcFraction[0] * tw));
    src.y = static_cast<int>(std::lround(srcFraction[1] * th));
    // At least one texel, since an empty source rect draws nothing: a horizontal fill of 0.005 on
    // a texture 64 wide rounds to 0 and becomes 1.
    src.w = std::max(1, static_cast<int>(std::lround(srcFraction[2] * tw)));
    src.h = std::max(1, static_cast<int>(std::lround(srcFraction[3] * th)));
    srcp = &src;
  }
  const SDL_FRect dst{q.x, q.y, q.w, q.h};
  if (q.angle == 0 && !q.flipX) {
    SDL_RenderCopyF(renderer_, q.texture, srcp, &dst);
  } else {
    const SDL_FPoint centre{q.pivotX, q.pivotY};
    SDL_RenderCopyExF(renderer_, q.texture, srcp, &dst, q.angle, &centre,
                      q.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
  ++drawCalls_;
}

void SdlDrawer::DrawWorldSprite(const DrawItem& item) {
  const float w = item.size.x * pixelsPerUnit_, h = item.size.y * pixelsPerUnit_;
  if (w < 0.05f || h < 0.05f) return;
  // Info supplies the pivot without decoding the picture. The texture is fetched further down,
  // once it is known which turned variant is wanted.
  const SdlSprites::Sprite* info = sprites_.Info(item.sprite);
  if (!info) return;
  Vector2 pivot = info->placeholder ? Vector2{0.5f, 0.5f} : info->pivot;
  if (item.flipX) pivot.x = 1 - pivot.x;  // mirrored about the pivot, as the sprite's mesh is
  const Vector2 at = WorldToPixels(item.position);
  Quad q;
  q.w = w;
  q.h = h;
  q.pivotX = pivot.x * w;
  // Sprite pivots measure y from the bottom, a Quad from its top edge.
  q.pivotY = (1 - pivot.y) * h;
  q.x = at.x - q.pivotX;
  q.y = at.y - q.pivotY;
  // rotationZ runs counter-clockwise and Quad angles clockwise, hence the sign.
  q.angle = -item.rotationZ;
  q.flipX = item.flipX;
  q.color = item.color;
  // A right-angle turn or a mirror is made once in the texture, so the frame copies it straight instead
  // of turning the picture again every time.
  const float turns = q.angle / 90.0f;
  // The nearest whole number of quarter turns, possibly negative: a rotationZ of 90 gives an angle
  // of -90 and k = -1, which Get wraps to 3. The tolerance below is 0.0001 of a quarter turn,
  // about 0.009 degrees. A full turn without a mirror needs no variant and takes the other branch.
  const long k = std::lround(turns);
  const SdlSprites::Sprite* sprite = nullptr;
  if (!info->placeholder && std::fabs(turns - static_cast<float>(k)) < 1e-4f && (k % 4 != 0 || q.flipX)) {
    sprite = sprites_.Get(item.sprite, w, h, static_cast<int>(k % 4), q.flipX);
    if (sprite && !sprite->placeholder) {
      // The texture already holds the turn and the mirror, so the quad becomes its own turned box,
      // 100 x 40 turning into 40 x 100, and angle and flip are cleared lest they be applied twice.
      // A placeholder keeps its angle and is outlined turned.
      const Box b = BoundsOf(q);
      q.x = b.x0;
      q.y = b.y0;
      q.w = b.x1 - b.x0;
      q.h = b.y1 - b.y0;
      q.pivotX = q.w * 0.5f;
      q.pivotY = q.h * 0.5f;
      q.angle = 0;
      q.flipX = false;
    }
  } else {
    sprite = sprites_.Get(item.sprite, w, h);
  }
  if (!sprite) return;
  q.texture = sprite->texture;
  q.placeholder = sprite->placeholder;
  q.opaque = sprite->opaque;
  q.solid = sprite->solid;
  q.solidColor = sprite->solidColor;
  if (item.maskInteraction == SpriteMaskInteraction::None) return Copy(q);

  const Box box = BoundsOf(q);
  const Mask* mask = MaskFor(item, box);
  // Without a mask that applies, no part of the sprite is inside one: an inside-only sprite
  // vanishes and an outside-only one is drawn whole.
  if (!mask) {
    if (item.maskInteraction == SpriteMaskInteraction::VisibleOutsideMask) Copy(q);
    return;
  }
  // Draws the whole quad through one clip rect, widened to whole pixels: 10.3 to 20.2 becomes 10
  // to 21. A band with no width or height is skipped, as happens where the mask reaches past the
  // sprite on that side.
  auto clipped = [&](float x0, float y0, float x1, float y1) {
    const SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                     static_cast<int>(std::ceil(x1) - std::floor(x0)),
                     static_cast<int>(std::ceil(y1) - std::floor(y0))};
    if (r.w <= 0 || r.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &r);
    Copy(q);
  };
  const Box& m = mask->box;
  if (item.maskInteraction == SpriteMaskInteraction::VisibleInsideMask) {
    clipped(m.x0, m.y0, m.x1, m.y1);
  } else {
    // Around the mask: the bands above and below it, then left and right of it.
    clipped(box.x0, box.y0, box.x1, m.y0);
    clipped(box.x0, m.y1, box.x1, box.y1);
    // The side bands keep to the rows between the upper and lower bands, which already take in the
    // corners. For a sprite box of 0 to 100 and a mask of 30 to 60 on both axes, the sides are x 0
    // to 30 and x 60 to 100, in rows 30 to 60.
    clipped(box.x0, std::max(box.y0, m.y0), m.x0, std::min(box.y1, m.y1));
    clipped(m.x1, std::max(box.y0, m.y0), box.x1, std::min(box.y1, m.y1));
  }
  // A clip rect left set would cut the items drawn after this one.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlDrawer::DrawWorldText(const DrawItem& item) {
  // The label is requested at its final pixel height, so zooming the camera asks for another size
  // instead of stretching a texture. item.size.x plays no part.
  const int pixelSize = static_cast<int>(std::lround(item.size.y * pixelsPerUnit_));
  const SdlText::Label* label = text_.Get(item.text, pixelSize, 0);
  if (!label) return;
  const Vector2 at = WorldToPixels(item.position);
  Quad q;
  q.texture = label->texture;
  q.w = static_cast<float>(label->width);
  q.h = static_cast<float>(label->height);
  q.pivotX = q.w * 0.5f;
  q.pivotY = q.h * 0.5f;
  q.x = at.x - q.pivotX;
  q.y = at.y - q.pivotY;
  q.angle = -item.rotationZ;
  q.color = item.color;
  Copy(q);
}

void SdlDrawer::DrawImage(const DrawItem& item) {
  const float fill = item.fillMethod == ImageFillMethod::None ? 1.0f : Mathf::Clamp01(item.fillAmount);
  if (fill <= 0) return;
  const float w = item.size.x * canvasScale_, h = item.size.y * canvasScale_;
  SDL_Texture* texture = white_;  // an image without a sprite is a plain tinted rect
  bool placeholder = false;
  // These defaults describe white_, so an upright image without a sprite goes through Copy's
  // filled rect path.
  bool opaque = true;
  bool solid = true;
  Color solidColor{1, 1, 1, 1};
  if (!item.sprite.empty()) {
    const SdlSprites::Sprite* sprite = sprites_.Get(item.sprite, w, h);
    if (!sprite) return;
    texture = sprite->texture;
    placeholder = sprite->placeholder;
    opaque = sprite->opaque;
    solid = sprite->solid;
    solidColor = sprite->solidColor;
  }
  const Vector2 centre = CanvasToPixels(item.position.XY());
  Quad q;
  q.opaque = opaque;
  q.solid = solid && item.fillMethod != ImageFillMethod::Radial360;
  q.solidColor = solidColor;
  q.texture = texture;
  q.x = centre.x - w * 0.5f;
  q.y = centre.y - h * 0.5f;
  q.w = w;
  q.h = h;
  q.pivotX = w * 0.5f;
  q.pivotY = h * 0.5f;
  q.angle = -item.rotationZ;
  q.color = item.color;
  q.placeholder = placeholder;
  if (fill >= 1) return Copy(q);
  switch (item.fillMethod) {
    case ImageFillMethod::Horizontal: {  // grows from the left edge
      const float src[4] = {0, 0, fill, 1};
      // Destination and source shrink by the same fraction, so the art is uncovered, not squeezed:
      // at 0.25 a 200-pixel image shows its left quarter in 50 pixels. pivotX stays at the full
      // image's centre, so a turned bar swings about the same point at each fill.
      q.w = w * fill;
      Copy(q, src);
      break;
    }
    case ImageFillMethod::Vertical: {  // grows from the bottom edge
      // Texture rows count from the top, so the bottom part begins at 1 - fill.
      const float src[4] = {0, 1 - fill, 1, fill};
      q.y += h * (1 - fill);
      q.h = h * fill;
      // The pivot is measured from the top edge, which has just moved down, so it moves back by
      // the same amount to stay at the full image's centre. With h = 100 and fill = 0.25, y grows
      // by 75 and pivotY becomes 50 - 75 = -25, above the visible strip.
      q.pivotY -= h * (1 - fill);
      Copy(q, src);
      break;
    }
    case ImageFillMethod::Radial360:
      // A placeholder has no texture to cut into a fan, so it is outlined whole.
      if (placeholder) return Copy(q);
      DrawRadial(texture, item, q.x, q.y, w, h);
      break;
    case ImageFillMethod::None:
      Copy(q);
      break;
  }
}

void SdlDrawer::DrawRadial(SDL_Texture* texture, const DrawItem& item, float x, float y, float w, float h) {
  // Clockwise from the bottom, as a round timer fills: a fan from the centre through the rect's corners.
  const float fill = Mathf::Clamp01(item.fillAmount);
  const float hw = w * 0.5f, hh = h * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  const float cx = x + hw, cy = y + hh;
  const float a0 = -Mathf::PI * 0.5f;
  // Angles are in radians with y up, so a clockwise sweep makes them fall. A quarter fill runs
  // from -90 to -180 degrees, from the middle of the bottom edge to the middle of the left one.
  const float a1 = a0 - 2 * Mathf::PI * fill;
  const float c = std::atan2(hh, hw);
  std::vector<float> angles{a0};
  // The bottom-left, top-left, top-right and bottom-right corners, in the order the sweep meets
  // them. Those passed become rim points, or a triangle would cut straight across the corner. Half
  // a fill on a square passes -135 and -225 degrees, giving four rim points with both ends.
  for (float corner : {-Mathf::PI + c, -Mathf::PI - c, -2 * Mathf::PI + c, -2 * Mathf::PI - c}) {
    if (corner < a0 && corner > a1) angles.push_back(corner);
  }
  angles.push_back(a1);

  const float rot = -item.rotationZ * Mathf::Deg2Rad;
  const float rc = std::cos(rot), rs = std::sin(rot);
  const SDL_Color tint{Channel(item.color.r), Channel(item.color.g), Channel(item.color.b),
                       Channel(item.color.a)};
  // Only the position is turned. The texture coordinates come from the unturned point, so the
  // picture rotates along with its rect.
  auto vertex = [&](float lx, float ly) {  // local, y up
    const float px = lx, py = -ly;         // y down
    SDL_Vertex v;
    v.position = {cx + px * rc - py * rs, cy + px * rs + py * rc};
    v.color = tint;
    // Clamped: SDL refuses the whole fan over a coordinate a rounding error outside 0..1.
    v.tex_coord = {Mathf::Clamp01((lx + hw) / w), Mathf::Clamp01((hh - ly) / h)};
    return v;
  };
  std::vector<SDL_Vertex> vertices{vertex(0, 0)};
  for (float a : angles) {
    const float dx = std::cos(a), dy = std::sin(a);
    // The distance along the ray to the rect's edge is the shorter of those to the vertical and
    // the horizontal sides. A ray parallel to one pair of sides never meets it, so 1e30 leaves the
    // choice to the other: straight down gives hh.
    const float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                             std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
    vertices.push_back(vertex(dx * t, dy * t));
  }
  std::vector<int> indices;
  // Vertex 0 is the centre, and each neighbouring pair on the rim closes a triangle with it: four
  // rim points make three triangles.
  for (size_t i = 1; i + 1 < vertices.size(); ++i) {
    indices.push_back(0);
    indices.push_back(static_cast<int>(i));
    indices.push_back(static_cast<int>(i + 1));
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  // Copy may have left this texture without blending after drawing opaque art, and the tint here
  // can be see-through.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
  ++drawCalls_;
}

void SdlDrawer::DrawText(const DrawItem& item) {
  const int pixelSize = static_cast<int>(std::lround(item.fontSize * canvasScale_));
  const float w = item.size.x * canvasScale_, h = item.size.y * canvasScale_;
  const int align = item.alignment == TextAlign::Left ? 0 : item.alignment == TextAlign::Right ? 2 : 1;
  const SdlText::Label* label = text_.Get(item.text, pixelSize, static_cast<int>(std::lround(w)), align);
  if (!label) return;
  const Vector2 centre = CanvasToPixels(item.position.XY());
  Quad q;
  q.texture = label->texture;
  q.w = static_cast<float>(label->width);
  q.h = static_cast<float>(label->height);
  const float left = centre.x - w * 0.5f;
  // The label's width can differ from the rect's, so it is set against the left edge, the right
  // edge or the middle. For a rect 200 wide starting at 100, a label 60 wide starts at 100, 240 or
  // 170.
  q.x = align == 0 ? left : align == 2 ? left + w - q.w : centre.x - q.w * 0.5f;
  q.y = centre.y - q.h * 0.5f;
  q.pivotX = centre.x - q.x;  // turns with its rect
  q.pivotY = centre.y - q.y;
  q.angle = -item.rotationZ;
  q.color = item.color;
  (void)h;
  Copy(q);
}

// Tells whether Draw may skip what lies under this item. The cheap tests come first because Get
// may have to decode the picture, and a doubtful case answers false, which costs only some
// overdrawing.
bool SdlDrawer::CoversViewport(const DrawItem& item, bool world) {
  if (item.color.a < 1) return false;
  // Whole turns are folded away, so 720 degrees counts as upright, and so does 359.995, within the
  // tolerance at the upper end.
  const float turn = std::fmod(std::fabs(item.rotationZ), 360.0f);
  if (turn > 0.01f && turn < 359.99f) return false;
  float w = 0, h = 0, x0 = 0, y0 = 0;
  if (item.kind == DrawKind::Sprite && world) {
    if (item.maskInteraction != SpriteMaskInteraction::None) return false;
    w = item.size.x * pixelsPerUnit_;
    h = item.size.y * pixelsPerUnit_;
    if (w < width_ || h < height_) return false;
    const SdlSprites::Sprite* info = sprites_.Info(item.sprite);
    if (!info || info->placeholder) return false;
    const Vector2 at = WorldToPixels(item.position);
    x0 = at.x - info->pivot.x * w;
    y0 = at.y - (1 - info->pivot.y) * h;
  } else if (item.kind == DrawKind::Image) {
    if (item.fillMethod != ImageFillMethod::None && item.fillAmount < 1) return false;
    w = item.size.x * canvasScale_;
    h = item.size.y * canvasScale_;
    const Vector2 centre = CanvasToPixels(item.position.XY());
    x0 = centre.x - w * 0.5f;
    y0 = centre.y - h * 0.5f;
  } else {
    return false;
  }
  // A hundredth of a pixel of slack on each side, so that float rounding does not rule out a
  // picture sized exactly to the view.
  if (x0 > 0.01f || y0 > 0.01f || x0 + w < width_ - 0.01f || y0 + h < height_ - 0.01f) return false;
  if (item.kind == DrawKind::Image && item.sprite.empty()) return true;  // a plain opaque rect
  // Drawn anyway if it covers: decoding it here costs nothing extra.
  const SdlSprites::Sprite* sprite = sprites_.Get(item.sprite, w, h);
  // The opaque flag is worked out from the pixels when the texture is made, so Info would not be
  // enough here.
  return sprite && !sprite->placeholder && sprite->opaque;
}

void SdlDrawer::Draw(const std::vector<DrawItem>& items, const Camera* camera, int width, int height) {
  width_ = width;
  height_ = height;
  drawCalls_ = 0;
  if (camera) {
    eye_ = camera->transform().position();
    // orthographicSize is half the view's height in world units: 600 pixels and a size of 5 give
    // 600 / 10 = 60 pixels per unit. A size of zero or less falls back to 1 instead of dividing by
    // it.
    pixelsPerUnit_ = camera->orthographicSize > 0 ? height / (2 * camera->orthographicSize) : 1;
  }
  const Vector2 ref = Canvas::Size();
  const float sx = width / ref.x, sy = height / ref.y;
  // The smaller scale makes the whole canvas fit, and the origin centres it. A 400 x 800 canvas in
  // a 1000 x 800 view scales by min(2.5, 1) = 1 and begins (1000 - 400) / 2 = 300 pixels from the
  // left.
  canvasScale_ = std::min(sx, sy);
  canvasOrigin_ = {(width - ref.x * canvasScale_) * 0.5f, (height - ref.y * canvasScale_) * 0.5f};

  // Whatever lies under the last opaque picture that covers the whole view is never seen: drawing starts
  // there (the backdrop, or a full-screen splash or panel over everything). Without one, the camera's
  // colour fills the view first.
  size_t first = 0;
  bool covered = false;
  // Backwards, so the last covering item is met first. The comparison uses i before it is
  // decremented, so the body still sees index 0 and an empty list is passed over.
  for (size_t i = items.size(); i-- > 0;) {
    if (CoversViewport(items[i], camera != nullptr)) {
      first = i;
      covered = true;
      break;
    }
  }
  // Without a camera nothing is filled here, and the canvas goes over what the renderer already
  // holds.
  if (camera && !covered) {
    const Color& bg = camera->backgroundColor;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
  }

  // Masks are gathered before any sprite is drawn, and from the whole list: one placed before
  // first can still clip a sprite after it.
  masks_.clear();
  if (camera) {
    for (const DrawItem& item : items) {
      if (item.kind != DrawKind::Mask) continue;
      const SdlSprites::Sprite* sprite = sprites_.Info(item.sprite);
      const Vector2 pivot = sprite && !sprite->placeholder ? sprite->pivot : Vector2{0.5f, 0.5f};
      Quad q;
      q.w = item.size.x * pixelsPerUnit_;
      q.h = item.size.y * pixelsPerUnit_;
      q.pivotX = pivot.x * q.w;
      q.pivotY = (1 - pivot.y) * q.h;
      const Vector2 at = WorldToPixels(item.position);
      q.x = at.x - q.pivotX;
      q.y = at.y - q.pivotY;
      q.angle = -item.rotationZ;
      // Keeps the address of an element of items, so the list must not change while this frame is
      // drawn.
      masks_.push_back({&item, BoundsOf(q)});
    }
  }

  for (size_t i = first; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    switch (item.kind) {
      case DrawKind::Sprite:
        if (camera) DrawWorldSprite(item);
        break;
      case DrawKind::WorldText:
        if (camera) DrawWorldText(item);
        break;
      case DrawKind::Image:
        DrawImage(item);
        break;
      case DrawKind::Text:
        DrawText(item);
        break;
      case DrawKind::Mask:
        break;  // masks only clip
    }
  }
  // Kept after the last draw, because SdlSprites::EndFrame may destroy textures.
  text_.EndFrame();
  sprites_.EndFrame();
}

}  // namespace engine
