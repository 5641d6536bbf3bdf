#pragma once
// The online score table's entry point. No score service is connected yet, so a score goes nowhere.
#include <string>

#include "engine/Component.h"

namespace velmora {

class OnlineDataCore : public engine::Component {
 public:
  static OnlineDataCore* Instance() { return instance_; }
  void SetScore(const std::string& usermane, int steps, int lvls) {
    (void)usermane;
    (void)steps;
    (void)lvls;
  }

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline OnlineDataCore* instance_ = nullptr;
};

}  // namespace velmora
