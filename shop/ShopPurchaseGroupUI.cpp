#include "shop/ShopPurchaseGroupUI.h"

#include <string>
#include <utility>

#include "engine/Button.h"
#include "engine/Log.h"
#include "shop/ShopPurchaseButtonUI.h"

namespace velmora {

namespace {

void Rewire(engine::Button* button, engine::Function<void()> action, const char* field) {
  if (!button) {
    engine::Debug::LogError(std::string("ShopPurchaseGroupUI: ") + field + " is not set");
    return;
  }
  button->onClick.RemoveAllListeners();
  if (action) button->onClick.AddListener(std::move(action));
}

}  // namespace

void ShopPurchaseGroupUI::OnPrew(engine::Function<void()> action) {
  Rewire(_prewButton.Get(), std::move(action), "_prewButton");
}

void ShopPurchaseGroupUI::OnNext(engine::Function<void()> action) {
  Rewire(_nextButton.Get(), std::move(action), "_nextButton");
}

void ShopPurchaseGroupUI::OnPurchase(engine::Function<void()> action) {
  if (ShopPurchaseButtonUI* button = _purchaseButton.Get()) {
    button->OnPurchase(std::move(action));
  } else {
    engine::Debug::LogError("ShopPurchaseGroupUI: _purchaseButton is not set");
  }
}

void ShopPurchaseGroupUI::SetPrice(const std::string& price) {
  if (ShopPurchaseButtonUI* button = _purchaseButton.Get()) {
    button->SetBuyContentMode(price);
  } else {
    engine::Debug::LogError("ShopPurchaseGroupUI: _purchaseButton is not set");
  }
}

void ShopPurchaseGroupUI::SetAdS() {
  if (ShopPurchaseButtonUI* button = _purchaseButton.Get()) {
    button->SetAdvertismentContentMode();
  } else {
    engine::Debug::LogError("ShopPurchaseGroupUI: _purchaseButton is not set");
  }
}

}  // namespace velmora
