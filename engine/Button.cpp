#include "engine/Button.h"

#include "engine/GameObject.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && isActiveAndEnabled(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace engine
