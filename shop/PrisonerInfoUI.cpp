/*
 * Fills the race card and links its two toggles to an event owned by another component. Texts and
 * image are optional: a setter whose target is not set does nothing.
 */
#include "shop/PrisonerInfoUI.h"

#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

namespace velmora {

void PrisonerInfoUI::SetPrisonerRaceName(const std::string& name) {
  if (engine::Text* text = _prisonerRaceName.Get()) text->text = name;
}

void PrisonerInfoUI::SetPrisonerRaceDescription(const std::string& description) {
  if (engine::Text* text = _prisonerRaceDescription.Get()) text->text = description;
}

void PrisonerInfoUI::SetPrisonerPreviewImage(const std::string& sprite) {
  if (engine::Image* image = _prisonerImage.Get()) image->sprite = sprite;
}

void PrisonerInfoUI::OnGenderSwitch(const engine::Shared<GenderChangeEvent>& action) {
  engine::Toggle* male = _maleGenderToggle.Get();
  engine::Toggle* female = _femaleGenderToggle.Get();
  // Both toggles are needed; with one missing, neither is touched and the old wiring stays.
  if (!male || !female) {
    engine::Debug::LogError("PrisonerInfoUI: the gender toggles are not set");
    return;
  }
  male->onValueChanged.RemoveAllListeners();
  female->onValueChanged.RemoveAllListeners();
  // An empty action therefore leaves the toggles cleared, with nothing raised when they change.
  if (!action) return;
  // Weakly: the event goes with the component that owns it.
  std::weak_ptr<GenderChangeEvent> event = action.To<std::shared_ptr<GenderChangeEvent>>();
  // Turning one toggle on may turn the other off, and both report it; testing on lets only the
  // chosen gender through. Once the owner has released the event, lock gives null and the toggle
  // does nothing.
  male->onValueChanged.AddListener([event](bool on) {
    if (auto e = event.lock(); e && on) e->Invoke(PrisonerGender::Male);
  });
  female->onValueChanged.AddListener([event](bool on) {
    if (auto e = event.lock(); e && on) e->Invoke(PrisonerGender::Female);
  });
}

}  // namespace velmora
