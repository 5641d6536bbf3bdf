/*
 * Holds what the race cards have in common: the race at _raceIndex, the chosen gender and the
 * event that links the card's toggles to both. WireGenderEvent has to run before LoadRaceInfo,
 * which passes the event to the card; from then on a toggle updates the preview without reloading
 * the card.
 */
#include "shop/RaceCardUI.h"

#include <memory>

#include "engine/Log.h"
#include "presentation/PrisonerShopDatabase.h"
#include "progression/GameDataManager.h"

namespace velmora {

int RaceCardUI::Count() const {
  return _prisonersDB ? _prisonersDB->Count() : 0;
}

const Prisoner* RaceCardUI::Race() const {
  return _prisonersDB ? _prisonersDB->GetPrisoner(_raceIndex) : nullptr;
}

void RaceCardUI::WireGenderEvent() {
  // Created once and kept here, because the toggles hold it only weakly.
  if (!_genderSwitchEvent) _genderSwitchEvent = std::make_shared<GenderChangeEvent>();
  // Bound listeners replace themselves, so showing the card again never stacks them.
  const auto store = GenderChangeEvent::Listener::Bind<&RaceCardUI::SetGender>(this);
  const auto redraw = GenderChangeEvent::Listener::Bind<&RaceCardUI::ShowPreview>(this);
  _genderSwitchEvent->RemoveListener(store);
  _genderSwitchEvent->RemoveListener(redraw);
  // SetGender is added ahead of ShowPreview, which draws from _gender and so needs the new choice
  // stored first.
  _genderSwitchEvent->AddListener(store);
  _genderSwitchEvent->AddListener(redraw);
}

// The argument is ignored and only fits the event's signature; the look comes from _gender.
void RaceCardUI::ShowPreview(PrisonerGender) {
  const Prisoner* race = Race();
  PrisonerInfoUI* card = _raceShopInfo.Get();
  if (!race || !card) return;
  card->SetPrisonerPreviewImage(_gender == PrisonerGender::Female ? race->femaleGender : race->maleGender);
}

void RaceCardUI::LoadRaceInfo() {
  const Prisoner* race = Race();
  if (!race) return;
  PrisonerInfoUI* card = _raceShopInfo.Get();
  if (!card) {
    engine::Debug::LogError(name() + ": _raceShopInfo is not set");
    return;
  }
  card->SetPrisonerRaceName(race->name);
  card->SetPrisonerRaceDescription(race->description);
  ShowPreview(_gender);
  // If the event has not been made yet, this clears the toggles and wires nothing.
  card->OnGenderSwitch(_genderSwitchEvent);
}

void RaceCardUI::StepIndex(int delta) {
  const int count = Count();
  if (count == 0) return;
  // Wraps at both ends: with 4 races, stepping -1 from 0 gives (-1 + 4) % 4 = 3. Only the index
  // moves; the card changes at the next LoadRaceInfo.
  _raceIndex = ((_raceIndex + delta) % count + count) % count;
}

// Callers must test for null; who only starts the log line.
GameDataManager* RaceCardUI::Wallet(const char* who) {
  GameDataManager* wallet = GameDataManager::Instance();
  if (!wallet) engine::Debug::LogError(std::string(who) + ": no wallet in the scene");
  return wallet;
}

}  // namespace velmora
