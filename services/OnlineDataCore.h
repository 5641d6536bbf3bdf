#pragma once
// The online score table and the remote provider key. This build has no realtime database behind it:
// scores go nowhere and the provider key reads as absent, which the ad service takes as "tellix".
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace velmora {

class OnlineDataCore : public engine::Component {
 public:
  static OnlineDataCore* Instance() { return instance_; }
  void SetScore(const std::string& usermane, int steps, int lvls) {
    (void)usermane;
    (void)steps;
    (void)lvls;
  }

  void SubsribeToAdsUpdate(const engine::Action<std::string>& callback) { _onAdTypeChangedCallbacks.AddListener(callback); }
  void UnbsribeToAdsUpdate(const engine::Action<std::string>& callback) { _onAdTypeChangedCallbacks.RemoveListener(callback); }
  // A routine for the caller to start on one of its own components; answers on a later frame.
  engine::Routine GetAdsSettings(std::function<void(const std::string&)> callback) {
    co_await engine::NextFrame{};
    callback("tellix");
  }

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline OnlineDataCore* instance_ = nullptr;
  engine::Event<std::string> _onAdTypeChangedCallbacks;
};

}  // namespace velmora
