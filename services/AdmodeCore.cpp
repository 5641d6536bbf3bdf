#include "services/AdmodeCore.h"

#include "engine/Log.h"
#include "ui/Alert.h"

namespace velmora {

void AdmodeCore::Start() {
  instance_ = this;
  engine::AdNetworks::First()->Initialize([] {});  // the result is not needed: requests queue until it is up
  UpdateRequests();
}

void AdmodeCore::OnDestroy() {
  // The ads go with the scene, so no notification reaches a component that is gone.
  for (engine::IFullScreenAd* ad :
       {static_cast<engine::IFullScreenAd*>(rewardedAd.get()), interstitial.get()}) {
    if (ad) ad->Destroy();
  }
  if (bannerView) bannerView->Destroy();
  rewardedAd.reset();
  interstitial.reset();
  bannerView.reset();
  if (instance_ == this) instance_ = nullptr;
}

void AdmodeCore::UpdateRequests() {
  RequestRewardedAd();
  RequestInterstitialAd();
  RequestBannerAd();
}

void AdmodeCore::RequestRewardedAd() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd = engine::AdNetworks::First()->MakeRewarded(_rewardedAdUnitId);
  rewardedAd->OnUserEarnedReward.AddListener(
      engine::Action<>::Bind<&AdmodeCore::HandleUserEarnedReward>(this));
  rewardedAd->OnAdClosed.AddListener(engine::Action<>::Bind<&AdmodeCore::HandleRewardedAdClosed>(this));
  rewardedAd->LoadAd(engine::AdRequest{});
}

void AdmodeCore::RequestInterstitialAd() {
  if (interstitial) interstitial->Destroy();
  interstitial = engine::AdNetworks::First()->MakeInterstitial(_interstitialAdUnitId);
  interstitial->LoadAd(engine::AdRequest{});
  interstitial->OnAdClosed.AddListener(engine::Action<>::Bind<&AdmodeCore::InterstitialAddClosed>(this));
}

void AdmodeCore::RequestBannerAd() {
  if (bannerView) bannerView->Destroy();
  bannerView = engine::AdNetworks::First()->MakeBannerView(_bannerAdUnitId, engine::AdSize::Banner,
                                                           engine::AdPosition::Bottom);
  bannerView->LoadAd(engine::AdRequest{});
}

void AdmodeCore::ShowAds() {
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
  } else {
    RequestInterstitialAd();
  }
}

void AdmodeCore::ShowRewardedAd(RewardAction action) {
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardCallback = std::move(action);
    rewardedAd->Show();
    return;
  }
  if (Alert* alert = Alert::Instance()) {
    alert->ShowAlert("Ad is not ready");
  } else {
    engine::Debug::Log("Ad is not ready");
  }
  RequestRewardedAd();
}

void AdmodeCore::HideBanner() {
  if (bannerView) bannerView->Hide();
}

void AdmodeCore::HandleUserEarnedReward() {
  // A reward action runs at most once, so a stray second notification pays nothing more.
  rewardCallback.run();
}

void AdmodeCore::HandleRewardedAdClosed() {
  // Still waiting for its reward: the video was closed before its end.
  if (rewardCallback.run) {
    rewardCallback = RewardAction{};
    if (Alert* alert = Alert::Instance()) alert->ShowAlert(Alert::REWARD_NEEDS_WHOLE_VIDEO);
  }
  RequestRewardedAd();
}

void AdmodeCore::InterstitialAddClosed() {
  RequestInterstitialAd();
}

}  // namespace velmora
