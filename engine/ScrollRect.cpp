#include "engine/ScrollRect.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

Vector2 ScrollRect::ScrollableExtent() const {
  if (!content) return {0, 0};
  const Rect view = RectTransform::CanvasRectOf(gameObject());
  const Rect inner = RectTransform::CanvasRectOf(content);
  const float w = inner.width - view.width;
  const float h = inner.height - view.height;
  return {w > 0 ? w : 0, h > 0 ? h : 0};
}

void ScrollRect::PlaceContent() {
  if (!content) return;
  RectTransform* rt = content->GetComponent<RectTransform>();
  if (!rt) return;
  const Rect view = RectTransform::CanvasRectOf(gameObject());
  const Rect inner = RectTransform::CanvasRectOf(content);
  const Vector2 extent = ScrollableExtent();
  // At 1 the content's top meets the viewport's top; at 0 its bottom meets the viewport's bottom.
  if (vertical) {
    const float wantTop = view.y + view.height + (1 - verticalNormalizedPosition) * extent.y;
    rt->anchoredPosition.y += wantTop - (inner.y + inner.height);
  }
  if (horizontal) {
    const float wantLeft = view.x - horizontalNormalizedPosition * extent.x;
    rt->anchoredPosition.x += wantLeft - inner.x;
  }
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  value = Mathf::Clamp01(value);
  if (value == verticalNormalizedPosition) return;
  verticalNormalizedPosition = value;
  PlaceContent();
  onValueChanged.Invoke({horizontalNormalizedPosition, verticalNormalizedPosition});
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  value = Mathf::Clamp01(value);
  if (value == horizontalNormalizedPosition) return;
  horizontalNormalizedPosition = value;
  PlaceContent();
  onValueChanged.Invoke({horizontalNormalizedPosition, verticalNormalizedPosition});
}

void ScrollRect::ScrollBy(float canvasUnits) {
  const Vector2 extent = ScrollableExtent();
  if (vertical) {
    if (extent.y > 0) SetVerticalNormalizedPosition(verticalNormalizedPosition + canvasUnits / extent.y);
  } else if (horizontal) {
    if (extent.x > 0) SetHorizontalNormalizedPosition(horizontalNormalizedPosition + canvasUnits / extent.x);
  }
}

}  // namespace engine
