#pragma once
// A clickable control. Press is what a player's tap does.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Function.h"
#include "engine/Math.h"

namespace engine {

class Button : public Component {
 public:
  Button() : Component(DrawRole::Button) {}
  ControlEvent<> onClick;
  bool interactable = true;
  // Multiplies the button's own image while it cannot be pressed, so a locked button looks locked.
  Color disabledTint{0.62f, 0.62f, 0.68f, 0.75f};

  // Nothing when the object is inactive in the hierarchy, the component disabled or not interactable.
  void Press();
  // Told of a press on a shown button that cannot be pressed now, so the game can say why.
  static inline Function<void(Button&)> onRefusedPress;
  bool IsInteractable() const;
};

}  // namespace engine
