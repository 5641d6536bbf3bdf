#pragma once
// A scroll view: its own rect is the viewport, content the object that moves. Normalised positions go from
// 0 (bottom / left) to 1 (top / right); moving them also moves content's RectTransform.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

class ScrollRect : public Component {
 public:
  GameObject* content = nullptr;
  bool vertical = true;
  bool horizontal = false;
  float verticalNormalizedPosition = 1;
  float horizontalNormalizedPosition = 0;
  ControlEvent<Vector2> onValueChanged;  // (horizontal, vertical) normalised position

  // Clamped to 0..1; notifies when the position changes.
  void SetVerticalNormalizedPosition(float value);
  void SetHorizontalNormalizedPosition(float value);
  // A wheel turn or drag of canvasUnits (positive: towards the top / right), relative to the part of the
  // content that does not fit the viewport. Nothing moves when the content fits.
  void ScrollBy(float canvasUnits);

  // Content size minus viewport size along each axis, never negative.
  Vector2 ScrollableExtent() const;

  // Dragging: the content follows the pointer (pointerDelta in canvas units, up / right positive); on
  // release it coasts on at the pointer's last speed and slows down, like a thrown list on a phone.
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second of coasting
  void BeginDrag();
  void DragBy(Vector2 pointerDelta, float seconds);
  void EndDrag();
  void StopMovement() { velocity_ = 0; }
  bool dragging() const { return dragging_; }
  float velocity() const { return velocity_; }  // canvas units a second along the scrolling axis

 protected:
  void Update() override;

 private:
  void PlaceContent();
  bool dragging_ = false;
  float velocity_ = 0;
};

}  // namespace engine
