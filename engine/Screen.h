#pragma once
// The drawable size in pixels, set by the backend (default 1080 x 1920).
namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int w, int h);
  static float dpiScale() { return dpiScale_; }
  static void SetDpiScale(float scale) { dpiScale_ = scale > 0 ? scale : 1.0f; }

 private:
  static inline int width_ = 1080;
  static inline int height_ = 1920;
  static inline float dpiScale_ = 1.0f;
};

}  // namespace engine
