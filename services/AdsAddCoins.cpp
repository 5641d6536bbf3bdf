/*
 * Asks for a rewarded video through the ad facade and adds the set amount to the wallet once it is
 * earned; without a facade or a wallet it logs an error instead.
 */
#include "services/AdsAddCoins.h"

#include "engine/Log.h"
#include "progression/GameDataManager.h"
#include "services/AdsControl.h"

namespace velmora {

void AdsAddCoins::RewardCoins() {
  if (!ShowRewardedAdFor<&AdsAddCoins::AddCoin>(this, "AddCoin")) {
    engine::Debug::LogError("AdsAddCoins: there is no AdsControl in the scene");
  }
}

void AdsAddCoins::AddCoin() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    wallet->AddCoins(amount);
  } else {
    engine::Debug::LogError("AdsAddCoins: there is no GameDataManager; no coins");
  }
}

}  // namespace velmora
