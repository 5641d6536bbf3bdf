#pragma once
// A button's component that pays coins for one rewarded video.
#include "engine/Component.h"

namespace velmora {

class AdsAddCoins : public engine::Component {
 public:
  int amount = 100;

  void RewardCoins();  // the button's action, wired by the scene
  void AddCoin();
};

}  // namespace velmora
