#pragma once
// The older extra-bottle button that talks to the second ad network itself: a finished rewarded video
// places the extra bottle, with no prison spent and no step penalty.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"
#include "engine/services/AdNetworks.h"

namespace engine {
class Button;
}

namespace velmora {

class BottleFactory;
class PlayerStat;

class BottleAddAds : public engine::Component, public engine::IAdsListener {
 public:
  bool _testMode = true;
  engine::StringField _gameId;
  engine::StringField _rewardedVideo = "Rewarded_Android";

  void ShowRewardedVideo();

  void OnAdReady(const std::string& placementId) override;
  void OnAdError(const std::string& message) override;
  void OnAdStarted(const std::string& placementId) override;
  void OnAdFinished(const std::string& placementId, engine::ShowResult result) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void UpdateButton();

  engine::Ref<engine::Button> _adsButton;
  engine::Ref<PlayerStat> _playerStat;
  engine::Ref<BottleFactory> _bottleFactory;
  bool registered_ = false;
};

}  // namespace velmora
