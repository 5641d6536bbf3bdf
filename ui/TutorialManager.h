#pragma once
// The tutorial's entry point. There are no tutorial steps yet, so offering the shop tutorial shows nothing.
#include "engine/Component.h"

namespace velmora {

class TutorialManager : public engine::Component {
 public:
  static TutorialManager* Instance() { return instance_; }
  void ShowShopTutorial() {}

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline TutorialManager* instance_ = nullptr;
};

}  // namespace velmora
