/*
 * Chooses the focused text field after a tap and applies edits to a field's text, cutting them to
 * its character limit and raising its events.
 */
#include "engine/InputField.h"

#include <string>

#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace engine {

// A field that can no longer be used loses focus even without a tap. A release over anything but a
// usable field clears the focus.
InputField* InputField::FocusAfterInput(InputField* focused) {
  if (focused &&
      (!focused->interactable || !focused->enabled() || !focused->gameObject()->activeInHierarchy()))
    focused = nullptr;
  if (!Input::GetMouseButtonUp(0)) return focused;
  Scene* scene = SceneManager::Current();
  if (!scene) return focused;
  GameObject* hit = EventSystem::RaycastUI(*scene, EventSystem::ScreenToCanvas(Input::mousePosition().XY()));
  InputField* tapped = hit ? hit->GetComponentInParent<InputField>() : nullptr;
  if (tapped && (!tapped->interactable || !tapped->enabled())) tapped = nullptr;
  return tapped;
}

// A limit of zero or less means no limit. With limit 2, "aéb" is four bytes in UTF-8: two
// characters are counted, and at "b" the first three bytes are returned.
std::string InputField::Truncate(const std::string& value, int limit) {
  if (limit <= 0) return value;
  int count = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    // Count lead bytes only, so a multi-byte character is never cut in half.
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (count == limit) return value.substr(0, i);
    ++count;
  }
  return value;
}

void InputField::SetTextWithoutNotify(const std::string& value) {
  text = Truncate(value, characterLimit);
}

void InputField::SetText(const std::string& value) {
  std::string next = Truncate(value, characterLimit);
  // Compared after cutting: with limit 3 and text "abc", setting "abcd" raises no event.
  if (next == text) return;
  text = std::move(next);
  onValueChanged.Invoke(text);
}

void InputField::EndEdit() {
  onEndEdit.Invoke(text);
}

void InputField::Submit() {
  EndEdit();
  onSubmit.Invoke(text);
}

}  // namespace engine
