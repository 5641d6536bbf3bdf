/*
 * Keeps one index into the prison offers and redraws from it: paging moves the index, then
 * rewrites the description and the price or advertisement face. OnEnable wires the button row to
 * this tab, and a press of purchase acts on the offer at the index. Without a database there is no
 * item, and paging, drawing and buying all return early.
 */
#include "shop/ShopPrisonUI.h"

#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "progression/GameDataManager.h"
#include "services/AdsControl.h"
#include "shop/PrisonItemDatabase.h"
#include "shop/ShopPurchaseGroupUI.h"
#include "ui/Alert.h"

namespace velmora {

const PrisonItem* ShopPrisonUI::Item() const {
  return _itemsDB ? _itemsDB->GetItem(_itemIndex) : nullptr;
}

void ShopPrisonUI::OnEnable() {
  if (ShopPurchaseGroupUI* group = _purchaseGroup.Get()) {
    group->OnNext(Bound<&ShopPrisonUI::NextItem>(this));
    group->OnPrew(Bound<&ShopPrisonUI::PrewItem>(this));
    group->OnPurchase(Bound<&ShopPrisonUI::PurchaseItem>(this));
  }
  ShowPurchaseMode();
}

void ShopPrisonUI::Start() {
  ShowDescription();
}

void ShopPrisonUI::NextItem() {
  const int count = _itemsDB ? _itemsDB->Count() : 0;
  if (count == 0) return;
  // Wraps past the end: with 3 offers, index 2 goes to 0, and PrewItem takes 0 back to 2.
  _itemIndex = _itemIndex + 1 >= count ? 0 : _itemIndex + 1;
  ShowDescription();
  ShowPurchaseMode();
}

void ShopPrisonUI::PrewItem() {
  const int count = _itemsDB ? _itemsDB->Count() : 0;
  if (count == 0) return;
  _itemIndex = _itemIndex - 1 < 0 ? count - 1 : _itemIndex - 1;
  ShowDescription();
  ShowPurchaseMode();
}

void ShopPrisonUI::ShowDescription() {
  const PrisonItem* item = Item();
  if (!item) return;
  if (engine::Text* text = _itemDescription.Get()) {
    std::string words = "+";  // appended, not "+" + ...: g++ 12 warns falsely on that at -O2
    words += std::to_string(item->count);
    words += "\nPRISON";
    text->text = std::move(words);
  } else {
    engine::Debug::LogError("ShopPrisonUI: _itemDescription is not set");
  }
}

void ShopPrisonUI::ShowPurchaseMode() {
  const PrisonItem* item = Item();
  ShopPurchaseGroupUI* group = _purchaseGroup.Get();
  if (!item || !group) return;
  if (item->purchaseType == PurchaseType::Advertise) {
    group->SetAdS();
  } else {
    group->SetPrice(std::to_string(item->price));
  }
}

void ShopPrisonUI::PurchaseItem() {
  const PrisonItem* item = Item();
  if (!item) return;
  GameDataManager* wallet = GameDataManager::Instance();
  if (!wallet) {
    engine::Debug::LogError("ShopPrisonUI: no wallet in the scene");
    return;
  }
  if (item->purchaseType == PurchaseType::Coins) {
    // Checked before anything is spent, so a refused purchase leaves the wallet as it was and only
    // raises the alert.
    if (!wallet->CanSpendCoins(item->price)) {
      if (Alert* alert = Alert::Instance()) alert->ShowAlert("Not enough money");
      return;
    }
    // The batch lives until the return below, so both wallet calls fall inside it.
    engine::PlayerPrefs::Batch purchase;  // the coins and the prisons are stored together
    wallet->SpendCoins(item->price);
    wallet->AddPrison(item->count);
    return;
  }
  AdsControl* ads = AdsControl::Instance();
  if (!ads) {
    engine::Debug::LogError("ShopPrisonUI: no AdsControl in the scene");
    return;
  }
  // The offer on show now is what the reward grants, whatever is paged to meanwhile.
  const int count = item->count;
  // Only the number is captured, not the item or this component, because the reward may arrive
  // after the tab is gone. The wallet is looked up again at that moment for the same reason.
  ads->ShowRewardedAds(RewardAction("AddPrison", [count] {
    if (GameDataManager* w = GameDataManager::Instance()) w->AddPrison(count);
  }));
}

}  // namespace velmora
