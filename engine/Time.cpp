/*
 * Reads and advances the clock held in the current runtime's Parts(). Advance stores the frame's
 * values and the getters report them unchanged until the next call.
 */
#include "engine/Time.h"

#include "engine/RuntimeParts.h"

namespace engine {

using detail::Parts;

float Time::deltaTime() {
  return static_cast<float>(Parts().time.delta);
}
float Time::unscaledDeltaTime() {
  return static_cast<float>(Parts().time.unscaledDelta);
}
float Time::time() {
  return static_cast<float>(Parts().time.time);
}
double Time::timeAsDouble() {
  return Parts().time.time;
}
float Time::realtimeSinceStartup() {
  return static_cast<float>(Parts().time.realtime);
}
double Time::realtimeAsDouble() {
  return Parts().time.realtime;
}
int Time::frameCount() {
  return Parts().time.frameCount;
}
float Time::timeScale() {
  return Parts().time.timeScale;
}
// A negative scale becomes 0, which stops scaled time while realtime goes on.
void Time::SetTimeScale(float scale) {
  Parts().time.timeScale = scale < 0 ? 0 : scale;
}

void Time::Advance(double unscaledDelta) {
  detail::TimePart& t = Parts().time;
  t.unscaledDelta = unscaledDelta;
  // At scale 0.5 a 0.02 s step adds 0.01 to time and 0.02 to realtime.
  t.delta = unscaledDelta * t.timeScale;
  t.time += t.delta;
  t.realtime += unscaledDelta;
  ++t.frameCount;
}

void Time::Reset() {
  Parts().time = detail::TimePart{};
}

}  // namespace engine
