/*
 * Routes taps through SetIsOn, which ignores repeats and has the group turn other members off
 * before this toggle's own listeners run.
 */
#include "engine/Toggle.h"

#include "engine/GameObject.h"
#include "engine/ToggleGroup.h"

namespace engine {

bool Toggle::IsInteractable() const {
  return interactable && isActiveAndEnabled();
}

void Toggle::SetIsOn(bool value) {
  if (isOn == value) return;
  // Stored first, so a listener that sets the same value again returns at once.
  isOn = value;
  if (value) {
    if (ToggleGroup* g = group.Get()) g->NotifyToggleOn(this);
  }
  onValueChanged.Invoke(value);
}

void Toggle::Press() {
  if (!IsInteractable()) return;
  if (isOn) {
    if (ToggleGroup* g = group.Get(); g && !g->allowSwitchOff) return;
  }
  SetIsOn(!isOn);
}

}  // namespace engine
