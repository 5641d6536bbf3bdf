#pragma once
// The advertising facade every other part of the game calls. It routes each call to the network named
// by the provider key: "admod" (exactly) selects the first network, any other key the second. The key is
// "admod" until the online database answers, and follows the remote value afterwards.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"
#include "services/RewardAction.h"

namespace velmora {

class AdsControl : public engine::Component {
 public:
  static constexpr const char* FIRST_NETWORK_KEY = "admod";
  // How long a change of provider waits before the new provider's banner is asked for, in real seconds.
  static constexpr float UPDATE_WAIT = 10.0f;

  static AdsControl* Instance() { return instance_; }

  engine::StringField adsType = FIRST_NETWORK_KEY;

  // The action runs later, exactly once, when the rewarded video was watched to its reward; never when
  // no advertisement is ready ("Ad is not ready") or the show fails or is skipped.
  void ShowRewardedAds(RewardAction action);
  // An interstitial when one is ready; otherwise nothing.
  void ShowAdsVideo();
  // Both networks' banners, and every waiting routine of both wrappers.
  void HideBanner();

  // The one-time answer at start, and every later change of the remote value. The database's first notice
  // tells the value it holds at start: the same key as the answer is not a change (so the banners asked
  // for at start stay up); a different one is. A first notice that comes before the answer waits for it.
  void SetSettings(const std::string& key);
  void UpdateSettings(const std::string& key);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitUpdate();
  engine::Routine WaitAnswer();
  void ChangeProvider(const std::string& key);
  bool FirstNetwork() const { return adsType == FIRST_NETWORK_KEY; }

  static inline AdsControl* instance_ = nullptr;
  bool subscribed_ = false;
  bool answered_ = false;
  bool noticed_ = false;
  engine::StringField startKey_;
  engine::StringField firstNotice_;  // came before the answer, while noticeWaiting_
  bool noticeWaiting_ = false;
};

// Shows a rewarded ad whose reward is caller->Pay(), paid only if the caller still exists when the reward
// is earned (a panel closed or a level left meanwhile pays nothing). `name` (a std::string or a literal) is
// the reward action's name in the log. False, with nothing shown, when the scene has no AdsControl.
template <auto Pay, typename T, typename Name>
bool ShowRewardedAdFor(T* caller, Name&& name) {
  AdsControl* ads = AdsControl::Instance();
  if (!ads) return false;
  ads->ShowRewardedAds(RewardAction(static_cast<Name&&>(name), [self = engine::Ref<T>(caller)] {
    if (T* still = self.Get()) (still->*Pay)();
  }));
  return true;
}

}  // namespace velmora
