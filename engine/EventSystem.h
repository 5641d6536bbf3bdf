#pragma once
// Pointer routing for the screen UI: what is under the pointer, and taps on buttons and toggles.
#include <vector>

#include "engine/Math.h"
#include "engine/RectTransform.h"

namespace engine {

class GameObject;
class Scene;

class EventSystem {
 public:
  // True when the pointer is over a raycast target (an active, enabled Image or Text with raycastTarget)
  // under an active canvas of the current scene.
  static bool IsPointerOverGameObject();
  static bool IsPointerOverGameObject(const Scene& scene);
  // The topmost (latest in draw order) raycast target at a canvas point; null when none.
  static GameObject* RaycastUI(const Scene& scene, Vector2 canvasPoint);
  // The canvas rects RaycastUI tests, for a caller that asks about many points of one unchanged scene: a
  // point is over the interface exactly when one of them contains it.
  static std::vector<Rect> RaycastTargetRects(const Scene& scene);
  // Once a frame before the scene's frame: a pointer release (a tap counts) over a target whose object or
  // an ancestor has a Button or Toggle presses it; a wheel turn over a ScrollRect scrolls it; a press over
  // a ScrollRect that moves past dragThreshold drags it instead, and its release throws it.
  static void ProcessPointer(Scene& scene);
  // Screen pixels to canvas units, the canvas letterboxed into the screen keeping its aspect.
  static Vector2 ScreenToCanvas(Vector2 screenPixels);
  static Vector2 CanvasToScreen(Vector2 canvasPoint);

  static inline float scrollUnitsPerWheelStep = 120;
  // A press that moves this far (canvas units) over a scroll view drags it, and its release is no tap.
  static inline float dragThreshold = 24;
  // Forget a drag in progress (scene changes, tests).
  static void ResetDrag();
};

}  // namespace engine
