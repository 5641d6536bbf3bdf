#include "engine/Toggle.h"

#include "engine/GameObject.h"

namespace engine {

bool Toggle::IsInteractable() const { return interactable && isActiveAndEnabled(); }

void Toggle::SetIsOn(bool value) {
  if (isOn == value) return;
  isOn = value;
  onValueChanged.Invoke(value);
}

void Toggle::Press() {
  if (!IsInteractable()) return;
  SetIsOn(!isOn);
}

}  // namespace engine
