/*
 * Ties the extra-bottle button to the wallet, the step count and the board. A click ends in
 * AddBottle, which, unless the bottles are used up, either spends a prison or asks for an
 * advertisement whose reward, AddBotle, credits a prison and runs AddBottle again. Wallet changes
 * come back through SetBottleAmountText, which picks between the number and the ad icon. Listeners
 * are removed in OnDestroy, not on disable, so the button still hears level events while it is
 * hidden.
 */
#include "boosters/BottleAdder.h"

#include <string>

#include "core/BottleFactory.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "progression/GameDataManager.h"
#include "progression/PlayerStat.h"
#include "services/AdsControl.h"
#include "ui/Alert.h"

namespace velmora {

void BottleAdder::Start() {
  _button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
  _playerStat = engine::Ref<PlayerStat>(FindObjectOfType<PlayerStat>());
  _bottleFactory = engine::Ref<BottleFactory>(FindObjectOfType<BottleFactory>());
  if (engine::Button* button = _button.Get()) {
    button->onClick.AddListener(engine::Action<>::Bind<&BottleAdder::AddBottle>(this));
  }
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    wallet->UpdatePrisonsEventSubscribe(engine::Action<>::Bind<&BottleAdder::SetBottleAmountText>(this));
  }
  SetBottleAmountText();
  // The level-wide notifications outlive this scene, so the listeners come off again in OnDestroy.
  PlayerStat::OnNextLVL.AddListener(engine::Action<>::Bind<&BottleAdder::OnNextLevel>(this));
  PlayerStat::OnRestartLVL.AddListener(engine::Action<>::Bind<&BottleAdder::OnRestartLevel>(this));
  _subscribed = true;
}

void BottleAdder::OnDestroy() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    wallet->UpdatePrisonsEventUnSubscribe(engine::Action<>::Bind<&BottleAdder::SetBottleAmountText>(this));
  }
  // Stays false when the object is destroyed before Start ran, so nothing is removed that was
  // never added.
  if (_subscribed) {
    PlayerStat::OnNextLVL.RemoveListener(engine::Action<>::Bind<&BottleAdder::OnNextLevel>(this));
    PlayerStat::OnRestartLVL.RemoveListener(engine::Action<>::Bind<&BottleAdder::OnRestartLevel>(this));
  }
}

void BottleAdder::ShowAdMode(bool adMode) {
  if (AdIcon) AdIcon->SetActive(adMode);
  if (_amountText) _amountText->gameObject()->SetActive(!adMode);
}

void BottleAdder::SetBottleAmountText() {
  GameDataManager* wallet = GameDataManager::Instance();
  // A missing wallet counts as 0 prisons and shows the ad icon.
  const int prisons = wallet ? wallet->GetPrison() : 0;
  ShowAdMode(prisons == 0);
  if (_amountText) _amountText->text = std::to_string(prisons);
}

void BottleAdder::AddBottle() {
  PlayerStat* stat = _playerStat.Get();
  BottleFactory* factory = _bottleFactory.Get();
  GameDataManager* wallet = GameDataManager::Instance();
  if (!stat || !factory || !wallet) {
    engine::Debug::LogError("BottleAdder: PlayerStat, BottleFactory or GameDataManager is missing");
    return;
  }
  if (stat->IsAllBottleAdded()) {
    if (Alert* alert = Alert::Instance()) alert->ShowAlert(alertMessage);
    return;
  }
  if (wallet->GetPrison() <= 0) {
    ShowRewardedAdFor<&BottleAdder::AddBotle>(this, "AddBotle");
    return;
  }
  {
    engine::PlayerPrefs::Batch batch;  // the level's extra-bottle mark and the spent prison
    // A prison is spent only after the factory reports a placed bottle, so a refused placement
    // costs none.
    if (factory->AddExtraBottle()) wallet->UsePrison();
  }
  stat->AddStep(_stepsToAdd);
  if (wallet->GetPrison() == 0) ShowAdMode(true);
}

void BottleAdder::AddBotle() {
  ShowAdMode(false);
  // The credit must come before AddBottle: with 0 prisons that call would ask for another
  // advertisement, while with 0 + 1 = 1 it goes on to place the bottle.
  if (GameDataManager* wallet = GameDataManager::Instance()) wallet->AddPrison(1);
  // The button stays hidden until the next level or a restart turns it on again.
  gameObject()->SetActive(false);
  AddBottle();
}

void BottleAdder::OnNextLevel() {
  gameObject()->SetActive(true);
}
void BottleAdder::OnRestartLevel() {
  gameObject()->SetActive(true);
}

}  // namespace velmora
