#include "presentation/FillEffectAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace velmora {

namespace {
// Raised (turned clockwise) between blows, down at 0: a quick fall at the start and again at the end.
float HammerAngle(float t, float strikeTime) {
  const float raised = -45.0f;
  const float fall = 0.18f;
  if (t < fall) return raised * (1 - t / fall);
  if (t >= strikeTime) return 0;
  if (t > strikeTime - fall) return raised * ((strikeTime - t) / fall);
  return raised * std::min(1.0f, (t - fall) / 0.4f);
}
}  // namespace

void FillEffectAnimation::OnEnable() {
  if (hammer) hammer->SetActive(true);
  if (burst) burst->gameObject()->SetActive(true);
  StartRoutine(Animate());
}

engine::Routine FillEffectAnimation::Animate() {
  const float total = strikeTime + settleTime;
  for (float t = 0; t < total; t += engine::Time::deltaTime()) {
    if (hammer) hammer->transform().SetLocalRotation(engine::Quaternion::AngleZ(HammerAngle(t, strikeTime)));
    if (burst) {
      // A flare at each blow that fades between them.
      const float sinceBlow = t < strikeTime ? t : t - strikeTime;
      const float flare = std::exp(-sinceBlow * 4.0f);
      burst->gameObject()->transform().SetLocalScale(engine::Vector3::One() * (0.6f + 0.6f * flare));
      burst->color.a = flare;
    }
    co_await engine::NextFrame{};
  }
  if (hammer) hammer->SetActive(false);
  if (burst) burst->gameObject()->SetActive(false);
}

}  // namespace velmora
