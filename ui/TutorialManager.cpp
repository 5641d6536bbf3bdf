/*
 * Plays a list of steps by index, then a shop step that marks the tutorial complete.
 * NextTutorialStep finishes the current step, moves the index on and lets ShowStep play the next
 * one. The index is saved here only when it reaches the end of the list, so leaving midway does
 * not keep the progress.
 */
#include "ui/TutorialManager.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progression/LevelManager.h"

namespace velmora {

// ---- one step

void Tutorial::PlayTutorialStep() {
  gameObject()->SetActive(true);
  // An inactive parent keeps this object inactive despite the call above, and then no routine is
  // started.
  if (gameObject()->activeInHierarchy()) StartRoutine(ShowPointerLater());
}

engine::Routine Tutorial::ShowPointerLater() {
  co_await engine::WaitSeconds(_vfxAnimatorDelay);
  if (engine::GameObject* pointer = _vfxAnimator.Get()) pointer->SetActive(true);
}

void Tutorial::FinishTutorialStep() {
  if (engine::GameObject* pointer = _vfxAnimator.Get()) pointer->SetActive(false);
  gameObject()->SetActive(false);  // also ends a wait still running: an early finish shows no pointer
}

// ---- shop tutorial

void ShopTutorial::PlayTutorialStep() {
  gameObject()->SetActive(true);
  if (gameObject()->activeInHierarchy()) StartRoutine(OpenShopLater());
}

engine::Routine ShopTutorial::OpenShopLater() {
  co_await engine::WaitSeconds(SHOP_DELAY);
  // Nothing below may wait again: switching this object off ends its routines at their next wait.
  gameObject()->SetActive(false);
  if (engine::GameObject* menu = _menuPanel.Get()) menu->SetActive(true);
  if (engine::GameObject* main = _mainMenu.Get()) main->SetActive(false);
  if (engine::GameObject* shop = _shopPanel.Get()) shop->SetActive(true);
  if (TutorialManager* manager = _manager.Get()) {
    manager->FinishTutorial();
  } else {
    engine::Debug::LogError("ShopTutorial: _manager is not set");
  }
}

// ---- the list

void TutorialManager::Awake() {
  // The first manager to wake keeps the slot, and OnDestroy clears it only for that one, so a
  // duplicate going away does not unset it.
  if (!instance_) instance_ = this;
  _tutorialStep = engine::PlayerPrefs::GetInt(STEP_KEY, 0);
}

void TutorialManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void TutorialManager::Start() {
  if (engine::PlayerPrefs::HasKey(COMPLETE_KEY)) {
    // A completed tutorial drops a shop request made before Start.
    _shopTutorialAsked = false;
    gameObject()->SetActive(false);
    return;
  }
  const LevelManager* levels = LevelManager::Instance();
  if (levels && levels->GetCurrentLevel() == 1) ShowStep();
  if (_shopTutorialAsked) {
    _shopTutorialAsked = false;
    PlayShopTutorial();
  }
}

void TutorialManager::ShowStep() {
  if (_tutorialStep >= StepCount()) {
    // With three steps, index 3 is stored, which is the value PlayShopTutorial looks for after a
    // restart.
    engine::PlayerPrefs::SetInt(STEP_KEY, _tutorialStep);
    return;
  }
  if (_tutorialStep < 0) return;  // a broken stored step shows nothing
  if (Tutorial* step = _tutorialsList[static_cast<size_t>(_tutorialStep)].Get()) step->PlayTutorialStep();
}

void TutorialManager::NextTutorialStep() {
  // Without this stop, an extra call after the last step would push the index past StepCount, and
  // the equality test in PlayShopTutorial would then fail.
  if (_tutorialStep < 0 || _tutorialStep >= StepCount()) return;
  if (Tutorial* step = _tutorialsList[static_cast<size_t>(_tutorialStep)].Get()) step->FinishTutorialStep();
  ++_tutorialStep;
  ShowStep();
}

void TutorialManager::ShowShopTutorial() {
  if (!started()) {
    _shopTutorialAsked = true;
    return;
  }
  PlayShopTutorial();
}

void TutorialManager::PlayShopTutorial() {
  if (_tutorialStep != StepCount()) return;
  if (ShopTutorial* shop = _shopTutorial.Get()) {
    shop->PlayTutorialStep();
  } else {
    engine::Debug::LogError("TutorialManager: _shopTutorial is not set");
  }
}

void TutorialManager::FinishTutorial() {
  engine::PlayerPrefs::SetInt(COMPLETE_KEY, 1);
}

}  // namespace velmora
