#pragma once
// An on/off control.
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

class Toggle : public Component {
 public:
  bool isOn = true;
  bool interactable = true;
  ControlEvent<bool> onValueChanged;

  // Notifies only when the value changes.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value) { isOn = value; }
  // A player's tap: flips the value, obeying interactable and active like a button.
  void Press();
  bool IsInteractable() const;
};

}  // namespace engine
