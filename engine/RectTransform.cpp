#include "engine/RectTransform.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

Rect FullCanvas() {
  const Vector2 size = Canvas::Size();
  return {0, 0, size.x, size.y};
}

}  // namespace

Rect RectTransform::Layout(const RectTransform& rt, const Rect& parent) {
  const float minX = parent.x + rt.anchorMin.x * parent.width;
  const float minY = parent.y + rt.anchorMin.y * parent.height;
  const float maxX = parent.x + rt.anchorMax.x * parent.width;
  const float maxY = parent.y + rt.anchorMax.y * parent.height;
  const float w = (maxX - minX) + rt.sizeDelta.x;
  const float h = (maxY - minY) + rt.sizeDelta.y;
  // The pivot sits at its own fraction of the anchor box, moved by anchoredPosition.
  const float pivotX = minX + (maxX - minX) * rt.pivot.x + rt.anchoredPosition.x;
  const float pivotY = minY + (maxY - minY) * rt.pivot.y + rt.anchoredPosition.y;
  return {pivotX - rt.pivot.x * w, pivotY - rt.pivot.y * h, w, h};
}

namespace {

bool HasCanvasAbove(const GameObject* object) {
  for (const GameObject* o = object->parent(); o; o = o->parent()) {
    if (o->GetComponent<Canvas>()) return true;
  }
  return false;
}

}  // namespace

Rect RectTransform::CanvasRectOf(const GameObject* object) {
  if (!object) return FullCanvas();
  // A root canvas covers the screen; one nested in another is laid out like any element, so a label can
  // carry a drawing order of its own without leaving its place.
  if (object->GetComponent<Canvas>() && !HasCanvasAbove(object)) return FullCanvas();
  const Rect parent = CanvasRectOf(object->parent());
  const RectTransform* rt = object->GetComponent<RectTransform>();
  return rt ? Layout(*rt, parent) : parent;
}

Rect RectTransform::CanvasRect() const {
  return CanvasRectOf(gameObject());
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

}  // namespace engine
