#pragma once
// The first ad network's wrapper: a banner view, an interstitial and a rewarded ad, requested as soon as
// it starts (whatever the provider key) and replaced after every close.
#include "engine/Component.h"
#include "engine/StringField.h"
#include "engine/services/AdNetworks.h"
#include "services/RewardAction.h"

namespace velmora {

class AdmodeCore : public engine::Component {
 public:
  static AdmodeCore* Instance() { return instance_; }

  // Settings: publisher id, "/" and ten digits each; set by the scene assembly.
  engine::StringField _bannerAdUnitId;
  engine::StringField _interstitialAdUnitId;
  engine::StringField _rewardedAdUnitId;

  engine::Shared<engine::IBannerView> bannerView;
  engine::Shared<engine::IRewardedAd> rewardedAd;
  engine::Shared<engine::IInterstitialAd> interstitial;
  RewardAction rewardCallback;  // the reward of the latest rewarded show

  void UpdateRequests();
  void RequestRewardedAd();
  void RequestInterstitialAd();
  void RequestBannerAd();
  void ShowAds();
  void ShowRewardedAd(RewardAction action);
  void HideBanner();

  void InterstitialAddClosed();
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  static inline AdmodeCore* instance_ = nullptr;
};

}  // namespace velmora
