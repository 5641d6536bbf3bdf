/*
 * Runs two paged shops that share the wrap-around index, the price text and the "Not enough money"
 * alert. A bottle offer is paid with money or with a rewarded advertisement; a skin is bought once
 * and can then be selected. Each shop hides the current offer, moves currentItem and shows the new
 * one, in that order. A skin offer wires the buttons when it is enabled and clears them when
 * disabled, so paging also refreshes its price and its buy or select state.
 */
#include "shop/ItemShop.h"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "presentation/AssetLoader.h"
#include "progression/PlayerStat.h"
#include "services/AdsControl.h"
#include "ui/Alert.h"

namespace velmora {

namespace {

void NotEnoughMoney() {
  if (Alert* alert = Alert::Instance()) alert->ShowAlert("Not enough money");
}

// Adding count makes the remainder of a negative index positive: for -1 of 3, -1 + 3 = 2, the last
// entry. A count of 0 gives 0 instead of a division by zero.
int Wrap(int index, int count) {
  return count == 0 ? 0 : ((index % count) + count) % count;
}

}  // namespace

std::string PriceText(float price) {
  // The finite and size tests keep the cast within long long. 1100 prints as "1100"; 2.5 goes
  // through the stream and prints as "2.5".
  if (std::isfinite(price) && std::floor(price) == price && std::fabs(price) < 1e15f) {
    return std::to_string(static_cast<long long>(price));
  }
  std::ostringstream out;
  out << price;
  return out.str();
}

// ---- bottles

void BottleShopItem::RewardAddBottle() {
  // With an advertisement no money is touched: AddBottle is handed over as the reward, and
  // _coinsCost plays no part.
  if (getByAds) {
    if (!ShowRewardedAdFor<&BottleShopItem::AddBottle>(this, "AddBottle")) {
      engine::Debug::LogError("BottleShopItem: no AdsControl in the scene");
    }
    return;
  }
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("BottleShopItem: no PlayerStat in the scene");
    return;
  }
  // Money equal to the cost is enough: 1000 buys an offer of 1000.
  if (player->Money() >= _coinsCost) {
    engine::PlayerPrefs::Batch purchase;  // the money and the bottles are stored together
    player->RemoveMoney(_coinsCost);
    player->AddAvalibleBottle(bottleToAdd);
  } else {
    NotEnoughMoney();
  }
}

// Grants the bottles without any charge, so it must run only as the reward of an advertisement.
void BottleShopItem::AddBottle() {
  if (PlayerStat* player = PlayerStat::Player()) player->AddAvalibleBottle(bottleToAdd);
}

// Hides every offer first, whatever the scene left active, so that only currentItem is on show.
void BottleShop::Start() {
  for (auto& text : _bottleShopItemsText) {
    if (engine::GameObject* o = text.Get()) o->SetActive(false);
  }
  for (auto& button : _bottleShopBuyBTNs) {
    if (engine::GameObject* o = button.Get()) o->SetActive(false);
  }
  ShowItem(true);
}

void BottleShop::ShowItem(bool show) {
  // A negative currentItem becomes a huge size_t and fails the bounds tests. Each list is tested
  // by itself, so they may differ in length.
  const size_t index = static_cast<size_t>(currentItem);
  if (index < _bottleShopItemsText.size()) {
    if (engine::GameObject* o = _bottleShopItemsText[index].Get()) o->SetActive(show);
  }
  if (index < _bottleShopBuyBTNs.size()) {
    if (engine::GameObject* o = _bottleShopBuyBTNs[index].Get()) o->SetActive(show);
  }
}

void BottleShop::NextItem() {
  if (_bottleShopItemsText.empty()) return;
  // Must come before currentItem changes, since ShowItem acts on the current index; otherwise the
  // old offer would stay visible.
  ShowItem(false);
  currentItem = Wrap(currentItem + 1, static_cast<int>(_bottleShopItemsText.size()));
  ShowItem(true);
}

void BottleShop::PreviousItem() {
  if (_bottleShopItemsText.empty()) return;
  ShowItem(false);
  currentItem = Wrap(currentItem - 1, static_cast<int>(_bottleShopItemsText.size()));
  ShowItem(true);
}

// ---- element skins

float RaceShopItem::Price() const {
  // Worked out at each call from the skins owned now, so the first purchase ends the reduced price
  // for the other offers. Without a loader the normal cost applies.
  const AssetLoader* loader = AssetLoader::assetLoader();
  return loader && loader->AvalibleSkins().size() == 1 ? FIRST_SKIN_PRICE : _cost;
}

void RaceShopItem::OnEnable() {
  RaceShop* shop = _raceShop.Get();
  if (engine::Button* next = _nextBTN.Get(); next && shop) {
    next->onClick.AddListener(engine::Action<>::Bind<&RaceShop::NextItem>(shop));
  }
  if (engine::Button* previous = _previosBTN.Get(); previous && shop) {
    previous->onClick.AddListener(engine::Action<>::Bind<&RaceShop::PreviousItem>(shop));
  }
  engine::Button* buy = _buyBTN.Get();
  engine::Text* text = _costText.Get();
  if (!buy || !text) {
    engine::Debug::LogError("RaceShopItem: _buyBTN or _costText is not set");
    return;
  }
  const AssetLoader* loader = AssetLoader::assetLoader();
  if (loader && loader->isAvalibleSprite(_spriteToBuy)) {
    ShowPick();
  } else {
    // Only one of Buy and Pick is ever wired to the button, depending on whether the skin is
    // owned.
    buy->onClick.AddListener(engine::Action<>::Bind<&RaceShopItem::Buy>(this));
    text->text = PriceText(Price());
  }
}

void RaceShopItem::OnDisable() {
  for (engine::Button* button : {_buyBTN.Get(), _nextBTN.Get(), _previosBTN.Get()}) {
    // Drops every code listener, not just this offer's own, so that a later OnEnable does not
    // stack a second set.
    if (button) button->onClick.RemoveAllListeners();
  }
}

void RaceShopItem::ShowPick() {
  if (engine::Button* buy = _buyBTN.Get()) {
    // Buy does not check ownership, so its listener has to go here or a second press would charge
    // again.
    buy->onClick.RemoveAllListeners();
    buy->onClick.AddListener(engine::Action<>::Bind<&RaceShopItem::Pick>(this));
  }
  if (engine::Text* text = _costText.Get()) text->text = "Select";
}

void RaceShopItem::Buy() {
  AssetLoader* loader = AssetLoader::assetLoader();
  PlayerStat* player = PlayerStat::Player();
  if (!loader || !player) {
    engine::Debug::LogError("RaceShopItem: no AssetLoader or PlayerStat in the scene");
    return;
  }
  // Read once, before BuySkin: the price depends on how many skins are owned, so a later call
  // could charge 1100 after checking 400.
  const float price = Price();
  if (player->Money() < price) {
    NotEnoughMoney();
    return;
  }
  {
    engine::PlayerPrefs::Batch purchase;  // the skin and the money are stored together
    loader->BuySkin(_spriteToBuy);
    player->RemoveMoney(price);
  }
  ShowPick();
}

void RaceShopItem::Pick() {
  if (AssetLoader* loader = AssetLoader::assetLoader()) loader->SetElementSprite(_spriteToBuy);
}

void RaceShop::Show(bool show) {
  const size_t index = static_cast<size_t>(currentItem);
  if (index >= _raceShopItems.size()) return;
  if (RaceShopItem* item = _raceShopItems[index].Get()) item->gameObject()->SetActive(show);
}

void RaceShop::NextItem() {
  if (_raceShopItems.empty()) return;
  // The old offer goes off before the new one goes on, because its OnDisable clears the buttons;
  // the other way round it could remove the wiring the new offer had just made.
  Show(false);
  currentItem = Wrap(currentItem + 1, static_cast<int>(_raceShopItems.size()));
  Show(true);
}

void RaceShop::PreviousItem() {
  if (_raceShopItems.empty()) return;
  Show(false);
  currentItem = Wrap(currentItem - 1, static_cast<int>(_raceShopItems.size()));
  Show(true);
}

}  // namespace velmora
