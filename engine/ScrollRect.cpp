#include "engine/ScrollRect.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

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

void ScrollRect::BeginDrag() {
  dragging_ = true;
  velocity_ = 0;
}

void ScrollRect::DragBy(Vector2 pointerDelta, float seconds) {
  // The content moves with the finger: a finger going up shows what lies further down the list.
  const float along = vertical ? -pointerDelta.y : -pointerDelta.x;
  if (along != 0) ScrollBy(along);
  if (seconds > 0) {
    // A smoothed speed, so one uneven frame does not decide the throw.
    velocity_ = velocity_ * 0.4f + (along / seconds) * 0.6f;
  }
}

void ScrollRect::EndDrag() {
  dragging_ = false;
  if (!inertia) velocity_ = 0;
}

void ScrollRect::Update() {
  if (dragging_ || velocity_ == 0) return;
  const float dt = Time::unscaledDeltaTime();
  const float before = vertical ? verticalNormalizedPosition : horizontalNormalizedPosition;
  ScrollBy(velocity_ * dt);
  const float after = vertical ? verticalNormalizedPosition : horizontalNormalizedPosition;
  velocity_ *= std::pow(decelerationRate, dt);
  // Stopped by an end of the list, or too slow to see.
  if (after == before || std::fabs(velocity_) < 5) velocity_ = 0;
}

}  // namespace engine
