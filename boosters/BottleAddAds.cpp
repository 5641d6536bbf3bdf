/*
 * Trades a watched advertisement for an extra bottle through the second advertisement network.
 * Start registers this component as a listener, a press shows the placement, and the network
 * answers through the OnAd methods. Those enable the button or add the bottle, so nothing is
 * granted at the press itself.
 */
#include "boosters/BottleAddAds.h"

#include <string>

#include "core/BottleFactory.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "progression/PlayerStat.h"
#include "services/AdsCore.h"

namespace velmora {

void BottleAddAds::Start() {
  AdsCore* ads = FindObjectOfType<AdsCore>();
  if (!ads) {
    engine::Debug::LogError("BottleAddAds: there is no AdsCore in the scene");
    return;
  }
  _testMode = ads->TestMode();
  engine::Debug::Log(std::string("check ") + (_testMode ? "True" : "False"));
  _gameId = ads->CurrentGameID();
  _bottleFactory = engine::Ref<BottleFactory>(FindObjectOfType<BottleFactory>());
  _playerStat = engine::Ref<PlayerStat>(FindObjectOfType<PlayerStat>());
  _adsButton = engine::Ref<engine::Button>(GetComponent<engine::Button>());
  engine::ISecondAdNetwork* network = engine::AdNetworks::Second();
  if (engine::Button* button = _adsButton.Get()) {
    button->interactable = network->IsReady();
    button->onClick.AddListener(engine::Action<>::Bind<&BottleAddAds::ShowRewardedVideo>(this));
  }
  // Listening starts before Initialize, so a ready report raised during initialization isn't
  // missed.
  network->AddListener(this);
  registered_ = true;
  network->Initialize(_gameId, _testMode);
}

void BottleAddAds::OnDestroy() {
  // Start returns early without an AdsCore, so the flag limits removal to a listener that was
  // added.
  if (registered_) engine::AdNetworks::Second()->RemoveListener(this);
  registered_ = false;
}

void BottleAddAds::ShowRewardedVideo() {
  engine::AdNetworks::Second()->Show(_rewardedVideo);
}

// The button stays disabled without a PlayerStat or once all bottles are added, even if an
// advertisement is ready.
void BottleAddAds::UpdateButton() {
  PlayerStat* player = _playerStat.Get();
  if (engine::Button* button = _adsButton.Get()) button->interactable = player && !player->IsAllBottleAdded();
}

void BottleAddAds::OnAdReady(const std::string& placementId) {
  if (placementId == _rewardedVideo) UpdateButton();
}

void BottleAddAds::OnAdFinished(const std::string& placementId, engine::ShowResult result) {
  // A result other than Finished ends here, without a bottle or a button update.
  if (result != engine::ShowResult::Finished) {
    engine::Debug::Log("Skipped");
    return;
  }
  engine::Debug::Log("Finished");
  if (placementId == "Rewarded_Android") {
    if (BottleFactory* factory = _bottleFactory.Get()) factory->AddExtraBottle();
    UpdateButton();
  }
}

void BottleAddAds::OnAdError(const std::string&) {}
void BottleAddAds::OnAdStarted(const std::string&) {}

}  // namespace velmora
