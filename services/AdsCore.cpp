/*
 * Chooses the game id and placement names for the platform, registers as the network's listener
 * and passes shows on to it. A rewarded show stores its reward as a listener of
 * onRewardedVieoFinished; OnAdFinished later runs or drops it by the result and empties the event.
 * Start has to come before any show, because it sets the names and the listener that the others
 * depend on.
 */
#include "services/AdsCore.h"

#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "ui/Alert.h"

namespace velmora {

void AdsCore::Start() {
  instance_ = this;
  const engine::RuntimePlatform platform = engine::Application::platform();
  if (platform == engine::RuntimePlatform::Android) {
    _currentGameID = _androidGameID;
  } else if (platform == engine::RuntimePlatform::IPhonePlayer) {
    _currentGameID = _AppleGameID;
    _video = "Interstitial_iOS";
    _rewardedVideo = "Rewarded_iOS";
    _banner = "Banner_iOS";
  }
  // Test mode takes the Android id on every platform, while the placement names stay as chosen
  // above.
  if (_testMode) _currentGameID = _androidGameID;
  engine::ISecondAdNetwork* network = engine::AdNetworks::Second();
  // Registered before Initialize so that notifications sent during initialization are heard.
  network->AddListener(this);
  registered_ = true;
  network->Initialize(_currentGameID, _testMode);
}

void AdsCore::OnDestroy() {
  // Start may not have run, in which case there is no registration to undo.
  if (registered_) engine::AdNetworks::Second()->RemoveListener(this);
  registered_ = false;
  if (instance_ == this) instance_ = nullptr;
}

const std::string& AdsCore::CurrentGameID() const {
  return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer ? _AppleGameID
                                                                                  : _androidGameID;
}

void AdsCore::ShowBanner() {
  // The routine belongs to this component, so AdsControl::HideBanner can cancel it through
  // StopAllRoutines while it is still polling.
  StartRoutine(ShowBannerWhenInitialized());
  engine::AdNetworks::Second()->SetBannerPosition(engine::BannerPosition::BottomCenter);
}

engine::Routine AdsCore::ShowBannerWhenInitialized() {
  engine::ISecondAdNetwork* network = engine::AdNetworks::Second();
  while (!network->IsInitialized()) {
    co_await engine::WaitSeconds(BANNER_POLL_SECONDS);
    // Fetched again after each wait instead of trusting a pointer taken before it.
    network = engine::AdNetworks::Second();
  }
  network->SetBannerPosition(engine::BannerPosition::BottomCenter);
  network->ShowBanner(_banner);
}

void AdsCore::ShowAdsVideo() {
  engine::ISecondAdNetwork* network = engine::AdNetworks::Second();
  if (network->IsReady()) network->Show(_video);
}

void AdsCore::ShowRewardedAds(RewardAction action) {
  engine::Debug::Log("ShowRewardedAds " + action.name.str());
  engine::ISecondAdNetwork* network = engine::AdNetworks::Second();
  // Checked before the reward is stored: an action left in the event by a show that never started
  // would be paid by the next one.
  if (!network->IsReady()) {
    if (Alert* alert = Alert::Instance()) {
      alert->ShowAlert("Ad is not ready");
    } else {
      engine::Debug::Log("Ad is not ready");
    }
    return;
  }
  // An empty action still gets its show; there is just nothing to pay at the end.
  if (action.run) {
    // The event keeps copies of its listeners; they share the one run of the reward.
    auto reward = std::make_shared<engine::OnceCallback<>>(std::move(action.run));
    onRewardedVieoFinished.AddListener([reward] { (*reward)(); });
  }
  // Comes after the reward is stored, so even a finish reported from inside Show would find it.
  network->Show(_rewardedVideo);
}

void AdsCore::HideBanner() {
  engine::AdNetworks::Second()->HideBanner();
}

void AdsCore::OnAdFinished(const std::string& placementId, engine::ShowResult result) {
  if (result != engine::ShowResult::Finished) {
    engine::Debug::Log("kek");
    // A skipped or failed rewarded video pays nothing, now or later.
    if (placementId == _rewardedVideo) {
      onRewardedVieoFinished.RemoveAllListeners();
      if (result == engine::ShowResult::Skipped) {
        if (Alert* alert = Alert::Instance()) alert->ShowAlert(Alert::REWARD_NEEDS_WHOLE_VIDEO);
      }
    }
    return;
  }
  engine::Debug::Log("Finished");
  if (placementId == _rewardedVideo) {
    onRewardedVieoFinished.Invoke();
    // Spent listeners are removed so that they do not pile up and get called again at the end of
    // later shows.
    onRewardedVieoFinished.RemoveAllListeners();
  }
}

void AdsCore::OnAdReady(const std::string&) {}
void AdsCore::OnAdError(const std::string&) {}
void AdsCore::OnAdStarted(const std::string&) {}

}  // namespace velmora
