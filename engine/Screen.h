#pragma once
// The drawable size in pixels, set by the backend (default 1080 x 1920).
namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int w, int h);
  static float dpiScale();
  static void SetDpiScale(float scale);
};

}  // namespace engine
