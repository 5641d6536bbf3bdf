#pragma once
// The drawable size in pixels, set by the backend (default 1080 x 1920), and the part of it clear of a
// phone's notch and rounded corners, where the interface and the board go.
namespace engine {

struct Rect;  // engine/RectTransform.h

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int w, int h);
  static float dpiScale();
  static void SetDpiScale(float scale);
  // Pixels at each edge that a notch, a rounded corner or a system bar may cover (0 where none do).
  static void SetSafeInsets(float left, float top, float right, float bottom);
  // The rest of the screen in pixels, origin bottom-left, y up; never smaller than one pixel.
  static Rect safeArea();
};

}  // namespace engine
