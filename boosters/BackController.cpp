/*
 * Decides on each press between undoing a move and offering an advertisement, by the back turns
 * PlayerStat reports. GoBack doesn't lower the count itself: it calls turnBack and then reads the
 * count again to choose between number and icon. The advertisement's reward comes back later
 * through goBackAdd, which adds turns and shows the number.
 */
#include "boosters/BackController.h"

#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "progression/PlayerStat.h"
#include "services/AdsControl.h"

namespace velmora {

void BackController::Start() {
  _button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
  _playerStat = engine::Ref<PlayerStat>(FindObjectOfType<PlayerStat>());
  _elementSwitcher = engine::Ref<ElementSwitcher>(FindObjectOfType<ElementSwitcher>());
  if (engine::Button* button = _button.Get()) {
    button->onClick.AddListener(engine::Action<>::Bind<&BackController::GoBack>(this));
  }
  if (_playerStat && _playerStat->BackTurnAmount() == 0) ShowAdMode(true);
}

void BackController::ShowAdMode(bool adMode) {
  if (AdIcon) AdIcon->SetActive(adMode);
  if (AmountText) AmountText->SetActive(!adMode);
}

void BackController::GoBack() {
  PlayerStat* stat = _playerStat.Get();
  if (!stat) return;
  if (stat->BackTurnAmount() <= 0) {
    // The reward may arrive after this component is gone, so the callback holds a Ref and checks
    // it instead of capturing this.
    engine::Ref<BackController> self(this);
    if (AdsControl* ads = AdsControl::Instance()) {
      ads->ShowRewardedAds(RewardAction("goBackAdd", [self] {
        if (BackController* c = self.Get()) c->goBackAdd();
      }));
    }
    return;
  }
  if (ElementSwitcher* switcher = _elementSwitcher.Get()) switcher->turnBack();
  if (stat->BackTurnAmount() == 0) ShowAdMode(true);
}

void BackController::goBackAdd() {
  if (PlayerStat* stat = _playerStat.Get()) stat->AddBackTurn(_backTurnAmountToAdd);
  ShowAdMode(false);
}

}  // namespace velmora
