#pragma once
// The advertising facade. No ad network is connected yet, so no advertisement is ever ready: a request
// tells the player so and the reward never runs.
#include <functional>
#include <string>

#include "engine/Component.h"

namespace velmora {

class AdsControl : public engine::Component {
 public:
  static AdsControl* Instance() { return instance_; }

  // Runs reward only once an advertisement was watched to the end.
  void ShowRewardedAds(std::function<void()> reward);
  void ShowAdsVideo();

  // Where the "not ready" message goes; the message panel plugs in here.
  static inline std::function<void(const std::string&)> showMessage;

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline AdsControl* instance_ = nullptr;
};

}  // namespace velmora
