#include "engine/Screen.h"

#include "engine/Log.h"

namespace engine {

void Screen::SetSize(int w, int h) {
  if (w <= 0 || h <= 0) {
    Debug::LogError("Screen::SetSize: the size must be positive");
    return;
  }
  width_ = w;
  height_ = h;
}

}  // namespace engine
