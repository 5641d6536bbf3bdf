#pragma once
// A clickable control. Press is what a player's tap does.
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

class Button : public Component {
 public:
  ControlEvent<> onClick;
  bool interactable = true;

  // Nothing when the object is inactive in the hierarchy, the component disabled or not interactable.
  void Press();
  bool IsInteractable() const;
};

}  // namespace engine
