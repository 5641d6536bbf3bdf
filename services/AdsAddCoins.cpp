#include "services/AdsAddCoins.h"

#include "engine/Log.h"
#include "progression/GameDataManager.h"
#include "services/AdsControl.h"

namespace velmora {

void AdsAddCoins::RewardCoins() {
  AdsControl* ads = AdsControl::Instance();
  if (!ads) {
    engine::Debug::LogError("AdsAddCoins: there is no AdsControl in the scene");
    return;
  }
  engine::Ref<AdsAddCoins> self(this);
  ads->ShowRewardedAds(RewardAction("AddCoin", [self] {
    if (AdsAddCoins* c = self.Get()) c->AddCoin();
  }));
}

void AdsAddCoins::AddCoin() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    wallet->AddCoins(amount);
  } else {
    engine::Debug::LogError("AdsAddCoins: there is no GameDataManager; no coins");
  }
}

}  // namespace velmora
