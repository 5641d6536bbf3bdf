/*
 * Offers an extra reward and takes the offer away once it has been granted. Pressing the x2 button
 * leads through SetReward to a rewarded advertisement, with AddMoney as the action to run for it.
 * AddMoney raises the panel's pending total, not the wallet, so the coins are paid only when the
 * panel's NextLVL runs. AddBottle is a separate path that goes straight to PlayerStat.
 */
#include "progression/ExtraRewardControl.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "progression/NextLVLControll.h"
#include "progression/PlayerStat.h"
#include "progression/Rewarder.h"
#include "services/AdsControl.h"

namespace velmora {

void ExtraRewardControl::OnEnable() {
  // The seed is the running time cut to whole seconds: 12.9 gives 12, so two openings within one
  // second seed alike.
  engine::Random::InitState(static_cast<int>(engine::Time::realtimeSinceStartup()));
  if (engine::Button* x2 = _x2BTN.Get()) {
    x2->gameObject()->SetActive(true);
    x2->onClick.AddListener(engine::Action<>::Bind<&ExtraRewardControl::SetReward>(this));
  } else {
    engine::Debug::LogError("ExtraRewardControl: _x2BTN is not set");
  }
}

void ExtraRewardControl::OnDisable() {
  if (engine::Button* x2 = _x2BTN.Get()) x2->onClick.RemoveAllListeners();
  if (engine::Button* prison = _addPrisonBTN.Get()) prison->onClick.RemoveAllListeners();
}

void ExtraRewardControl::SetReward() {
  if (!ShowRewardedAdFor<&ExtraRewardControl::AddMoney>(this, "AddMoney")) {
    engine::Debug::LogError("ExtraRewardControl: there is no AdsControl in the scene");
  }
}

void ExtraRewardControl::AddMoney() {
  NextLVLControll* panel = _lVLControll.Get();
  Rewarder* rewarder = Rewarder::Instance();
  // Both objects are needed before anything changes; on this return the offer stays visible and
  // the total is untouched.
  if (!panel || !rewarder) {
    engine::Debug::LogError(panel ? "ExtraRewardControl: there is no Rewarder in the scene"
                                  : "ExtraRewardControl: _lVLControll is not set");
    return;
  }
  panel->AddReward(rewarder->ColculateReward());
  if (engine::Button* x2 = _x2BTN.Get()) x2->gameObject()->SetActive(false);
  gameObject()->SetActive(false);
}

void ExtraRewardControl::AddBottle() {
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("ExtraRewardControl: there is no PlayerStat in the scene");
    return;
  }
  player->AddAvalibleBottle(1);
  if (engine::Button* prison = _addPrisonBTN.Get()) prison->gameObject()->SetActive(false);
  gameObject()->SetActive(false);
}

}  // namespace velmora
