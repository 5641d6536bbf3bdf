/*
 * Keeps the window size, the DPI scale and the safe insets in the shared runtime parts. The
 * setters refuse or replace unusable values, and safeArea combines size and insets anew on each
 * call, so they may be set in any order.
 */
#include "engine/Screen.h"

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/RuntimeParts.h"

namespace engine {

void Screen::SetSize(int w, int h) {
  if (w <= 0 || h <= 0) {
    Debug::LogError("Screen::SetSize: the size must be positive");
    return;
  }
  detail::Parts().screen.width = w;
  detail::Parts().screen.height = h;
}

int Screen::width() {
  return detail::Parts().screen.width;
}
int Screen::height() {
  return detail::Parts().screen.height;
}
float Screen::dpiScale() {
  return detail::Parts().screen.dpiScale;
}
void Screen::SetDpiScale(float scale) {
  // NaN fails the comparison as well and becomes 1.
  detail::Parts().screen.dpiScale = scale > 0 ? scale : 1.0f;
}

void Screen::SetSafeInsets(float left, float top, float right, float bottom) {
  auto clean = [](float v) { return v > 0 && v < 1e6f ? v : 0.0f; };  // NaN and negatives are none
  float* insets = detail::Parts().screen.insets;
  insets[0] = clean(left);
  insets[1] = clean(top);
  insets[2] = clean(right);
  insets[3] = clean(bottom);
}

Rect Screen::safeArea() {
  const detail::ScreenPart& s = detail::Parts().screen;
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  float left = s.insets[0], top = s.insets[1], right = s.insets[2], bottom = s.insets[3];
  // Insets that leave no room are ignored rather than squeezing the game to nothing.
  if (left + right > w - 1) left = right = 0;
  // At height 100, insets of 50 and 49 leave one unit and stay; 60 and 40 are both dropped.
  if (top + bottom > h - 1) top = bottom = 0;
  // The y is the bottom inset, so it counts upward from the lower edge.
  return {left, bottom, w - left - right, h - top - bottom};
}

}  // namespace engine
