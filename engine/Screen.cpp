#include "engine/Screen.h"

#include "engine/Log.h"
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
  detail::Parts().screen.dpiScale = scale > 0 ? scale : 1.0f;
}

}  // namespace engine
