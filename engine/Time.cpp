#include "engine/Time.h"

namespace engine {

void Time::Advance(double unscaledDelta) {
  unscaledDelta_ = unscaledDelta;
  delta_ = unscaledDelta * timeScale_;
  time_ += delta_;
  realtime_ += unscaledDelta;
  ++frameCount_;
}

void Time::Reset() {
  delta_ = unscaledDelta_ = time_ = realtime_ = 0;
  frameCount_ = 0;
  timeScale_ = 1.0f;
}

}  // namespace engine
