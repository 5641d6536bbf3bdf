#pragma once
// Makes a set of toggles exclusive: turning one on turns the others off. Unless switching off is
// allowed, a tap on the toggle that is on leaves it on, so exactly one stays on.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  // Joins toggle to this group; a toggle belongs to one group at most.
  void Register(Toggle* toggle);
  // Called by a member that has just been turned on.
  void NotifyToggleOn(Toggle* toggle);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
