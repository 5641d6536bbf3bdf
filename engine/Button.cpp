/*
 * Routes a press to onClick or onRefusedPress.
 */
#include "engine/Button.h"

#include "engine/GameObject.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled();
}

void Button::Press() {
  if (!IsInteractable()) {
    // Inactive or disabled buttons ignore the press without reporting it.
    if (!interactable && isActiveAndEnabled() && onRefusedPress) onRefusedPress(*this);
    return;
  }
  onClick.Invoke();
}

}  // namespace engine
