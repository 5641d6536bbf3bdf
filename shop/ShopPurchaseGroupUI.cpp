/*
 * Passes the tabs' wiring and price faces on to the three buttons of the row. The paging buttons
 * are wired here, while the purchase button is a widget that replaces its own listener and
 * switches its own face. Presses reach whichever tab wired the row last.
 */
#include "shop/ShopPurchaseGroupUI.h"

#include <utility>

#include "engine/Button.h"
#include "engine/Log.h"
#include "shop/ShopPurchaseButtonUI.h"

namespace velmora {

namespace {

// notSet: the whole line logged when the button is missing.
void Rewire(engine::Button* button, engine::Function<void()> action, const char* notSet) {
  if (!button) {
    engine::Debug::LogError(notSet);
    return;
  }
  // Without this, each showing of a tab would add one more listener, and a single press would then
  // page several times.
  button->onClick.RemoveAllListeners();
  // An empty action is not added, so passing one only unwires the button.
  if (action) button->onClick.AddListener(std::move(action));
}

}  // namespace

void ShopPurchaseGroupUI::OnPrew(engine::Function<void()> action) {
  Rewire(_prewButton.Get(), std::move(action), "ShopPurchaseGroupUI: _prewButton is not set");
}

void ShopPurchaseGroupUI::OnNext(engine::Function<void()> action) {
  Rewire(_nextButton.Get(), std::move(action), "ShopPurchaseGroupUI: _nextButton is not set");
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
