#pragma once
// Pointer state for the current frame, as the backend fed it. Only button 0 (the primary pointer) exists.
// A tap is down and up in the same frame: GetMouseButtonDown(0) and GetMouseButtonUp(0) are both true.
#include "engine/Math.h"

namespace engine {

class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();  // screen pixels, origin bottom-left
  static float mouseScrollDelta();
  // The phone's back key (Escape on a desktop) went down this frame.
  static bool GetBackDown();

  // Backend side.
  static void FeedPointer(Vector2 screenPixels, bool down);
  static void FeedScroll(float delta);
  static void FeedBack();
  static void EndFrame();  // clears the this-frame flags
  static void Reset();
};

}  // namespace engine
