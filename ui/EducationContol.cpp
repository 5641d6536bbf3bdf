/*
 * Leads the player through the hint texts and stores the step as each appears, so a later launch
 * can resume. Start ties the second and third hints to the move engine's select and moved events,
 * and opens the hint that is due. A tap on the third hint switches the whole object off.
 * CompleteTutorial switches it on again for the closing hint, whose routine opens the menu objects
 * and stores the completion key that makes Start bow out.
 */
#include "ui/EducationContol.h"

#include <string>

#include "core/ElementSwitcher.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progression/PlayerStat.h"
#include "ui/TutorialManager.h"

namespace velmora {

void EducationContol::Start() {
  if (engine::PlayerPrefs::HasKey(TutorialManager::COMPLETE_KEY)) {
    gameObject()->SetActive(false);
    return;
  }
  _tutorialStep = engine::PlayerPrefs::GetInt(TutorialManager::STEP_KEY, 0);
  if (ElementSwitcher* moves = ElementSwitcher::Instance()) {
    // Step 0 listens for both events and step 1 only for the landing; from step 2 on neither hint
    // has to wait for one.
    if (_tutorialStep == 0)
      moves->SubscribeOnSelect(engine::Action<>::Bind<&EducationContol::ShowSecondText>(this));
    if (_tutorialStep == 0 || _tutorialStep == 1) {
      moves->SubscribeOnElementsMoved(engine::Action<>::Bind<&EducationContol::ShowThirdText>(this));
    }
  }
  const PlayerStat* player = PlayerStat::Player();
  if (!player || player->CurrentLVL() != 1) return;
  // The stored step is the index of the next hint, since each is saved as it appears: leaving
  // during the first hint stores 1, so the next launch opens with the second. A stored 3 opens
  // none.
  if (_tutorialStep == 0) {
    ShowFirstText();
  } else if (_tutorialStep == 1) {
    ShowSecondText();
  } else if (_tutorialStep == 2) {
    ShowThirdText();
  }
}

// Takes off both handlers whatever the step was at Start, so the switcher is not left calling a
// destroyed object.
void EducationContol::OnDestroy() {
  if (ElementSwitcher* moves = ElementSwitcher::Instance()) {
    moves->UnsubscribeOnSelect(engine::Action<>::Bind<&EducationContol::ShowSecondText>(this));
    moves->UnsubscribeOnElementsMoved(engine::Action<>::Bind<&EducationContol::ShowThirdText>(this));
  }
}

void EducationContol::Update() {
  // The text's own active state serves as the flag, so taps during the other hints do nothing
  // here.
  if (engine::Input::GetMouseButtonDown(0) && TextActive(2)) {
    SetText(2, false);
    gameObject()->SetActive(false);
  }
}

void EducationContol::ShowFirstText() {
  SetText(0, true);
  SaveStep(1);
}

void EducationContol::ShowSecondText() {
  SetText(0, false);
  SetText(1, true);
  SaveStep(2);
}

void EducationContol::ShowThirdText() {
  SetText(1, false);
  SetText(2, true);
  SaveStep(3);
}

void EducationContol::SaveStep(int step) {
  _tutorialStep = step;
  engine::PlayerPrefs::SetInt(TutorialManager::STEP_KEY, step);
}

// An index past the list or an unset reference is passed over, so a scene with fewer texts still
// runs through the steps.
void EducationContol::SetText(size_t index, bool active) {
  if (index < TextObjects.size()) {
    if (engine::GameObject* text = TextObjects[index].Get()) text->SetActive(active);
  }
}

bool EducationContol::TextActive(size_t index) const {
  const engine::GameObject* text = index < TextObjects.size() ? TextObjects[index].Get() : nullptr;
  return text && text->activeSelf();
}

void EducationContol::CompleteTutorial() {
  if (engine::GameObject* panel = Panel.Get()) panel->SetActive(true);
  SetText(0, false);
  SetText(1, false);
  SetText(2, false);
  SetText(3, true);
  // The third hint's tap switched this object off; the closing wait needs it on.
  gameObject()->SetActive(true);
  StartRoutine(OpenShopLater());
}

engine::Routine EducationContol::OpenShopLater() {
  co_await engine::WaitSeconds(CLOSING_HINT_TIME);
  SetText(3, false);
  for (auto& object : MenuObjects) {
    if (engine::GameObject* o = object.Get()) o->SetActive(true);
  }
  if (engine::GameObject* main = MainMenu.Get()) main->SetActive(false);
  if (engine::GameObject* panel = Panel.Get()) panel->SetActive(false);
  gameObject()->SetActive(false);
  // Stored after the wait, not when the closing hint opens, so quitting within those five seconds
  // does not store completion here.
  engine::PlayerPrefs::SetInt(TutorialManager::COMPLETE_KEY, 1);
}

}  // namespace velmora
