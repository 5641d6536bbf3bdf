/*
 * Redraws the login field's visible text every frame from the input field's state, and arranges
 * the menu's login and score buttons by whether a login is stored, checked each time that
 * component is enabled.
 */
#include "services/LoginFieldView.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "services/PlayerAdder.h"

namespace velmora {

std::string LoginFieldView::Shown(const std::string& typed, bool focused, bool caretLit,
                                  const std::string& prompt) {
  if (typed.empty() && !focused) return prompt;
  // Typed "Ann" shows as "ann|" while focused and lit, and as "ann" otherwise.
  return PlayerAdder::LowerCase(typed) + (focused && caretLit ? "|" : "");
}

void LoginFieldView::Update() {
  engine::InputField* field = _field.Get();
  engine::Text* shown = _shown.Get();
  if (!field || !shown) return;
  // Lit for the first half of each second: on at 12.3, off at 12.7.
  const bool lit = std::fmod(engine::Time::realtimeAsDouble(), 1.0) < 0.5;
  shown->text = Shown(field->text, field->isFocused, lit, prompt);
  // The same test as in Shown, so the prompt and its colour appear together.
  shown->color = field->text.empty() && !field->isFocused ? promptColor : textColor;
}

void LoginOffer::OnEnable() {
  const bool offer = !engine::PlayerPrefs::HasKey(PlayerAdder::LOGIN_PREFS);
  if (engine::GameObject* login = _loginButton.Get()) login->SetActive(offer);
  if (engine::GameObject* scores = _scoresButton.Get()) {
    if (auto* rect = scores->GetComponent<engine::RectTransform>()) {
      rect->anchoredPosition.x = offer ? -165.0f : 0.0f;
      rect->sizeDelta.x = offer ? 300.0f : 512.0f;
    }
  }
}

void LoginOffer::OpenForm() {
  if (engine::GameObject* menu = _menu.Get()) menu->SetActive(false);
  if (engine::GameObject* form = _form.Get()) form->SetActive(true);
}

}  // namespace velmora
