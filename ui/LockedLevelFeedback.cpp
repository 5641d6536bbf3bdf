/*
 * Answers refused button presses with an alert and a short sideways shake. While enabled, it holds
 * the button class's shared onRefusedPress hook, which leads to Refused and from there to the
 * Shake routine. shaking_ and restX_ remember the moving entry and its resting x, so whoever ends
 * a shake can put the entry back.
 */
#include "ui/LockedLevelFeedback.h"

#include <cmath>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "progression/PlayerStat.h"
#include "ui/Alert.h"
#include "ui/LVLsUIelement.h"

namespace velmora {

std::string LockedLevelFeedback::MessageFor(int nextOpenLevel) {
  return "Finish level " + std::to_string(nextOpenLevel) + " first";
}

void LockedLevelFeedback::OnEnable() {
  // The hook holds a Ref and looks it up on each press, so a call after this component is gone
  // does nothing.
  engine::Ref<LockedLevelFeedback> self(this);
  engine::Button::onRefusedPress = [self](engine::Button& button) {
    if (LockedLevelFeedback* feedback = self.Get()) feedback->Refused(button);
  };
}

void LockedLevelFeedback::OnDisable() {
  engine::Button::onRefusedPress = nullptr;
  // Stopped before the entry is put back, since a stopped routine never reaches its own reset.
  StopAllRoutines();
  if (engine::GameObject* entry = shaking_.Get()) {
    if (auto* rect = entry->GetComponent<engine::RectTransform>()) rect->anchoredPosition.x = restX_;
  }
  shaking_ = {};
}

void LockedLevelFeedback::Refused(engine::Button& button) {
  if (!button.GetComponent<LVLsUIelement>()) return;  // only the list's own entries
  const PlayerStat* player = PlayerStat::Player();
  // Same count as the entries' own lock: two levels passed means "Finish level 3 first".
  const int next = player ? static_cast<int>(player->PassedLVL().size()) + 1 : 1;
  if (Alert* alert = Alert::Instance()) alert->ShowAlert(MessageFor(next));
  // One shake at a time: a second press settles the first entry before the next one moves.
  StopAllRoutines();
  if (engine::GameObject* previous = shaking_.Get()) {
    if (auto* rect = previous->GetComponent<engine::RectTransform>()) rect->anchoredPosition.x = restX_;
  }
  shaking_ = engine::Ref<engine::GameObject>(button.gameObject());
  // Read only after the previous entry is back in place; pressing the same entry mid-shake would
  // otherwise save a shifted x as its rest.
  if (auto* rect = button.GetComponent<engine::RectTransform>()) restX_ = rect->anchoredPosition.x;
  StartRoutine(Shake(shaking_));
}

engine::Routine LockedLevelFeedback::Shake(engine::Ref<engine::GameObject> entry) {
  float t = 0;
  while (t < shakeTime) {
    engine::GameObject* e = entry.Get();
    if (!e) co_return;
    if (auto* rect = e->GetComponent<engine::RectTransform>()) {
      // At 0.175 of 0.35 seconds the fade is 0.5, so a width of 14 swings at most 7 units.
      const float fade = 1 - t / shakeTime;
      rect->anchoredPosition.x = restX_ + shakeWidth * fade * std::sin(t * 40.0f);
    }
    co_await engine::NextFrame{};
    t += engine::Time::unscaledDeltaTime();
  }
  if (engine::GameObject* e = entry.Get()) {
    if (auto* rect = e->GetComponent<engine::RectTransform>()) rect->anchoredPosition.x = restX_;
  }
  shaking_ = {};
}

}  // namespace velmora
