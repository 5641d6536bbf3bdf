/*
 * Shows the current count once at start, then follows PlayerStat's change notifications until
 * destruction, when the same binding is unsubscribed.
 */
#include "boosters/BackUIControl.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "progression/PlayerStat.h"

namespace velmora {

void BackUIControl::Start() {
  _playerStat = engine::Ref<PlayerStat>(FindObjectOfType<PlayerStat>());
  PlayerStat* stat = _playerStat.Get();
  if (!stat) return;
  SetBackAmountUI(stat->BackTurnAmount());
  stat->SubscribeToBackTurnAmountChanged(engine::Action<int>::Bind<&BackUIControl::SetBackAmountUI>(this));
}

void BackUIControl::OnDestroy() {
  if (PlayerStat* stat = _playerStat.Get()) {
    stat->UnsubscribeToBackTurnAmountChanged(
        engine::Action<int>::Bind<&BackUIControl::SetBackAmountUI>(this));
  }
}

// Hides the icon for an amount of 0 too, so code that wants it visible must show it after this
// call.
void BackUIControl::SetBackAmountUI(int amount) {
  if (_text) {
    _text->gameObject()->SetActive(true);
    _text->text = std::to_string(amount);
  }
  if (_adsIcon) _adsIcon->SetActive(false);
}

}  // namespace velmora
