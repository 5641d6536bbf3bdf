/*
 * Switches the button between its two faces by hiding both and then showing the one asked for, so
 * one face never stays on under the other.
 */
#include "shop/ShopPurchaseButtonUI.h"

#include <string>
#include <utility>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace velmora {

// A missing content is passed over silently here, as the setter that needs it logs the error.
void ShopPurchaseButtonUI::HideAll() {
  if (engine::GameObject* buy = _buyContent.Get()) buy->SetActive(false);
  if (engine::GameObject* ad = _advertisementContent.Get()) ad->SetActive(false);
}

void ShopPurchaseButtonUI::SetBuyContentMode(const std::string& price) {
  HideAll();
  if (engine::GameObject* buy = _buyContent.Get()) {
    buy->SetActive(true);
  } else {
    engine::Debug::LogError("ShopPurchaseButtonUI: _buyContent is not set");
  }
  if (engine::Text* text = _priceText.Get()) {
    text->text = price;
  } else {
    engine::Debug::LogError("ShopPurchaseButtonUI: _priceText is not set");
  }
  if (engine::GameObject* coin = _coinMark.Get()) {
    // Digits only: "1100" shows the coin, while "SELECT" and an empty price hide it.
    const bool number = !price.empty() && price.find_first_not_of("0123456789") == std::string::npos;
    coin->SetActive(number);
  }
}

void ShopPurchaseButtonUI::SetAdvertismentContentMode() {
  HideAll();
  if (engine::GameObject* ad = _advertisementContent.Get()) {
    ad->SetActive(true);
  } else {
    engine::Debug::LogError("ShopPurchaseButtonUI: _advertisementContent is not set");
  }
}

void ShopPurchaseButtonUI::OnPurchase(engine::Function<void()> action) {
  engine::Button* button = _purchaseButton.Get();
  if (!button) {
    engine::Debug::LogError("ShopPurchaseButtonUI: _purchaseButton is not set");
    return;
  }
  // Cleared even when the action is empty, so passing an empty one takes the earlier operation off
  // and leaves nothing in its place.
  button->onClick.RemoveAllListeners();
  if (action) button->onClick.AddListener(std::move(action));
}

}  // namespace velmora
