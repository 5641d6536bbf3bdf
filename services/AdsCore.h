#pragma once
// The second ad network's wrapper: initialised once with the game id, it shows named placements and
// hears the end of every show. Reward actions wait for the end of the rewarded show they came with.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/StringField.h"
#include "engine/services/AdNetworks.h"
#include "services/RewardAction.h"

namespace velmora {

class AdsCore : public engine::Component, public engine::IAdsListener {
 public:
  static constexpr float BANNER_POLL_SECONDS = 0.5f;

  static AdsCore* Instance() { return instance_; }

  bool _testMode = true;
  engine::StringField _androidGameID;  // a setting: seven digits
  engine::StringField _AppleGameID;    // a setting: seven digits
  engine::StringField _currentGameID;
  engine::StringField _video = "Interstitial_Android";
  engine::StringField _rewardedVideo = "Rewarded_Android";
  engine::StringField _banner = "Banner_Android";
  engine::Event<> onRewardedVieoFinished;

  const std::string& CurrentGameID() const;
  bool TestMode() const { return _testMode; }

  void ShowBanner();
  void ShowAdsVideo();
  void ShowRewardedAds(RewardAction action);
  void HideBanner();

  // The network's notifications.
  void OnAdReady(const std::string& placementId) override;
  void OnAdError(const std::string& message) override;
  void OnAdStarted(const std::string& placementId) override;
  void OnAdFinished(const std::string& placementId, engine::ShowResult result) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowBannerWhenInitialized();

  static inline AdsCore* instance_ = nullptr;
  bool registered_ = false;
};

}  // namespace velmora
