#pragma once
// An on/off control.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace engine {

class ToggleGroup;

class Toggle : public Component {
 public:
  bool isOn = true;
  // Set by ToggleGroup::Register.
  Ref<ToggleGroup> group;
  bool interactable = true;
  ControlEvent<bool> onValueChanged;

  // Notifies only when the value changes.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value) { isOn = value; }
  // A player's tap: flips the value, obeying interactable and active like a button. In a group that
  // does not allow switching off, a tap on the toggle that is on does nothing.
  void Press();
  bool IsInteractable() const;
};

}  // namespace engine
