/*
 * Maps the pointer into canvas units and finds the front-most raycast target below it by scanning
 * the canvas elements from last drawn to first. ProcessPointer feeds the press, movement and
 * release through one shared drag state that lasts between frames: a press on a scroll view starts
 * it, enough movement turns it into a drag, and the release clears it. Drags are handled before
 * the wheel and taps, so a finished drag can end the frame's work before a control is pressed.
 */
#include "engine/EventSystem.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/FoundVector.h"
#include "engine/Handle.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/RuntimeParts.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"

namespace engine {

namespace {

struct Letterbox {
  float scale;
  Vector2 origin;  // pixel position of the canvas's bottom-left corner
};

Letterbox Fit() {
  // The canvas fills the screen's safe area (it has that area's shape); centred should rounding differ.
  const Rect safe = Screen::safeArea();
  const float w = safe.width, h = safe.height;
  const Vector2 ref = Canvas::Size();
  const float sx = w / ref.x, sy = h / ref.y;
  // The smaller ratio lets the whole canvas fit. A canvas of 500 by 800 in a safe area of 1000 by
  // 2000 gets a scale of 2 and starts 200 pixels above the area's bottom edge.
  const float s = sx < sy ? sx : sy;
  return {s, {safe.x + (w - ref.x * s) * 0.5f, safe.y + (h - ref.y * s) * 0.5f}};
}

bool IsRaycastTarget(const GameObject& object) {
  for (const Image* img : object.GetComponents<Image>()) {
    if (img->enabled() && img->raycastTarget) return true;
  }
  for (const Text* txt : object.GetComponents<Text>()) {
    if (txt->enabled() && txt->raycastTarget) return true;
  }
  return false;
}

}  // namespace

Vector2 EventSystem::ScreenToCanvas(Vector2 screenPixels) {
  const Letterbox f = Fit();
  return (screenPixels - f.origin) / f.scale;
}

Vector2 EventSystem::CanvasToScreen(Vector2 canvasPoint) {
  const Letterbox f = Fit();
  return canvasPoint * f.scale + f.origin;
}

GameObject* EventSystem::RaycastUI(const Scene& scene, Vector2 canvasPoint) {
  const List<Canvas::Element> elements = Canvas::ElementsInDrawOrder(scene);
  for (size_t i = elements.size(); i-- > 0;) {  // the front-most first
    GameObject* object = elements[i].object;
    if (!IsRaycastTarget(*object)) continue;
    if (RectTransform::CanvasRectOf(object).Contains(canvasPoint)) return object;
  }
  return nullptr;
}

std::vector<Rect> EventSystem::RaycastTargetRects(const Scene& scene) {
  std::vector<Rect> rects;
  for (const Canvas::Element& element : Canvas::ElementsInDrawOrder(scene)) {
    if (IsRaycastTarget(*element.object)) rects.push_back(RectTransform::CanvasRectOf(element.object));
  }
  return rects;
}

bool EventSystem::IsPointerOverGameObject(const Scene& scene) {
  return RaycastUI(scene, ScreenToCanvas(Input::mousePosition().XY())) != nullptr;
}

bool EventSystem::IsPointerOverGameObject() {
  const Scene* scene = SceneManager::Current();
  return scene && IsPointerOverGameObject(*scene);
}

namespace {
using Drag = detail::DragPart;
}  // namespace

void EventSystem::ResetDrag() {
  Drag& drag = detail::Parts().drag;
  // This also runs for a press that never became a drag, so EndDrag can come without a BeginDrag.
  if (ScrollRect* s = drag.scroll.Get()) s->EndDrag();
  drag = Drag{};
}

void EventSystem::ProcessPointer(Scene& scene) {
  const bool pressed = Input::GetMouseButtonDown(0);
  const bool released = Input::GetMouseButtonUp(0);
  const float wheel = Input::mouseScrollDelta();
  const Vector2 at = ScreenToCanvas(Input::mousePosition().XY());
  Drag& gDrag = detail::Parts().drag;
  if (pressed) {
    ResetDrag();
    if (GameObject* under = RaycastUI(scene, at)) {
      if (ScrollRect* scroll = under->GetComponentInParent<ScrollRect>()) {
        scroll->StopMovement();  // a finger on a coasting list catches it
        gDrag.scroll = scroll;
        gDrag.start = gDrag.last = at;
      }
    }
  }
  // The release frame is included so that its last movement still reaches the scroll view.
  if (ScrollRect* scroll = gDrag.scroll.Get(); scroll && (Input::GetMouseButton(0) || released)) {
    if (!gDrag.dragging && Vector2::Distance(at, gDrag.start) > dragThreshold) {
      gDrag.dragging = true;
      scroll->BeginDrag();
      // Going back to the start hands over the distance covered before the threshold: a press at 0
      // that is now at 30 scrolls by 30 at once.
      gDrag.last = gDrag.start;
    }
    if (gDrag.dragging) scroll->DragBy(at - gDrag.last, Time::unscaledDeltaTime());
    gDrag.last = at;
    if (released) {
      // Read first, because ResetDrag clears it.
      const bool wasDrag = gDrag.dragging;
      ResetDrag();
      if (wasDrag) return;  // the end of a drag is not a tap
    }
  } else if (released) {
    gDrag = Drag{};
  }
  // Frames with neither a release nor a wheel turn stop here and skip the search for a target.
  if (!released && wheel == 0) return;
  GameObject* hit = RaycastUI(scene, at);
  if (!hit) return;
  if (wheel != 0) {
    if (ScrollRect* scroll = hit->GetComponentInParent<ScrollRect>())
      scroll->ScrollBy(wheel * scrollUnitsPerWheelStep);
  }
  if (!released) return;
  // The nearest control up the tree takes the tap; one that cannot be pressed still swallows it.
  for (GameObject* o = hit; o; o = o->parent()) {
    // On an object with both controls the button is pressed and the toggle is not.
    if (Button* button = o->GetComponent<Button>()) {
      button->Press();
      return;
    }
    if (Toggle* toggle = o->GetComponent<Toggle>()) {
      toggle->Press();
      return;
    }
  }
}

}  // namespace engine
