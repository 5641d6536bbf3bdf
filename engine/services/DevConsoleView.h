#pragma once
// Puts the developer console on screen while its scene object is active.
#include "engine/Component.h"

namespace engine {

class DevConsoleView : public Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
