#include "ui/SplashImageControl.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace velmora {

void SplashImageControl::Start() {
  if (splashImage.IsNull()) engine::Debug::LogError("SplashImageControl: splashImage is not set");
  StartRoutine(Fade());
}

engine::Routine SplashImageControl::Fade() {
  // The hold is real time, so a slowed game clock cannot keep the splash up.
  co_await engine::WaitRealSeconds(HOLD_SECONDS);
  float fade = 1;
  while (true) {
    if (engine::Image* image = splashImage.Get()) image->color.a = fade;
    co_await engine::NextFrame{};
    fade -= engine::Time::deltaTime() / _moveTime;
    if (!(fade > 0)) break;  // a zero fade time ends at once instead of dividing forever
  }
  Destroy(gameObject());
}

}  // namespace velmora
