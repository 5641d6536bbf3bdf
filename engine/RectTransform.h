#pragma once
// UI layout in the anchor model. The rect is in canvas units, origin bottom-left, y up, computed through
// the RectTransform ancestors up to the Canvas (which covers Canvas::Size()).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  // Edges included.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 Size() const { return {width, height}; }
};

class RectTransform : public Component {
 public:
  RectTransform() : Component(DrawRole::RectTransform) {}
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  Rect CanvasRect() const;
  // Stretches to fill the parent rect.
  void Stretch();

  // The rect of any object: an object with a root Canvas covers the whole canvas (a nested canvas is laid
  // out by its RectTransform like any other element), one without a RectTransform
  // takes its parent's rect, one outside every canvas is laid out in a full canvas.
  static Rect CanvasRectOf(const GameObject* object);
  // The rect of a RectTransform laid out inside a parent rect.
  static Rect Layout(const RectTransform& rt, const Rect& parent);
};

}  // namespace engine
