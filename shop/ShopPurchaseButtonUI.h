#pragma once
// The purchase button of a shop tab: a coin price face or an advertisement face, and one operation
// that a press runs. The owner of the widget decides what it shows and what it does.
#include "engine/Component.h"
#include "engine/Function.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace velmora {

class ShopPurchaseButtonUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Button> _purchaseButton;
  engine::Ref<engine::GameObject> _buyContent;
  engine::Ref<engine::Text> _priceText;
  engine::Ref<engine::GameObject> _advertisementContent;
  // Optional: a coin beside the price, shown only when the price is a number (not "SELECT").
  engine::Ref<engine::GameObject> _coinMark;

  void SetBuyContentMode(const std::string& price);
  void SetAdvertismentContentMode();
  void HideAll();
  // Replaces whatever code wired before; the scene's own listeners stay.
  void OnPurchase(engine::Function<void()> action);
};

}  // namespace velmora
