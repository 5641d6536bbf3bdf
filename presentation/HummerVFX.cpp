#include "presentation/HummerVFX.h"

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"

namespace velmora {

namespace {
constexpr float kHammerTime = 1.75f;
}

void HummerVFX::OnEnable() {
  StartRoutine(Hammer());
}

void HummerVFX::Start() {
  FindPartners();
}

void HummerVFX::FindPartners() {
  if (!bottleController)
    bottleController = engine::Ref<BottleController>(FindObjectOfType<BottleController>());
  if (!bottle) bottle = engine::Ref<Bottle>(GetComponentInParent<Bottle>());
}

engine::Routine HummerVFX::Hammer() {
  if (audioSource && !audioClips.empty()) audioSource->PlayOneShot(audioClips[0]);
  co_await engine::WaitSeconds(kHammerTime);  // hiding the effect ends the routine here
  if (audioSource && audioClips.size() > 1) audioSource->PlayOneShot(audioClips[1]);
  // The first showing can come before Start has run.
  FindPartners();
  if (!bottleController || !bottle) {
    engine::Debug::LogError("HummerVFX: no fill counter or bottle to report to");
    co_return;
  }
  // An undo may have started taking prisoners out during the blows: that cell is no longer filled.
  if (!bottle->IsComplete()) co_return;
  bottleController->setFull(bottle.Get());
}

}  // namespace velmora
