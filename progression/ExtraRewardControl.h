#pragma once
// The extra offer of a prize level's well-done face: the reward doubled for a rewarded advertisement,
// or one more available bottle.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
}

namespace velmora {

class NextLVLControll;

class ExtraRewardControl : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Button> _x2BTN;
  engine::Ref<engine::Button> _addPrisonBTN;
  engine::Ref<NextLVLControll> _lVLControll;

  // The x2 button's action: the doubling is paid only once the advertisement was watched.
  void SetReward();
  // Public so the scene can bind the add-prison button to it; no code does.
  void AddBottle();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void AddMoney();
};

}  // namespace velmora
