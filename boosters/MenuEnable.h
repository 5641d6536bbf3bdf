#pragma once
// Sits on the menu: while the menu is open the booster numbers (back turns, spare prisons) are drawn
// behind it, and in front of the bottom bar again once it closes.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class MenuEnable : public engine::Component {
 public:
  static constexpr int OPEN_ORDER = 0;
  static constexpr int CLOSED_ORDER = 2;

  // Scene data: each label's object carries the canvas whose order is set.
  engine::Ref<engine::Text> backTurnAmountText;
  engine::Ref<engine::Text> bottleAmountText;

 protected:
  void OnEnable() override { SetOrder(OPEN_ORDER); }
  void OnDisable() override { SetOrder(CLOSED_ORDER); }

 private:
  void SetOrder(int order);
};

}  // namespace velmora
