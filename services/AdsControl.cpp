#include "services/AdsControl.h"

#include "engine/Log.h"

namespace velmora {

void AdsControl::ShowRewardedAds(std::function<void()> /*reward*/) {
  const std::string text = "Ad is not ready";
  if (showMessage) {
    showMessage(text);
  } else {
    engine::Debug::Log(text);
  }
}

void AdsControl::ShowAdsVideo() {}

}  // namespace velmora
