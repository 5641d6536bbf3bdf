#pragma once
// The older item panels, paid with the player's legacy money: extra bottles, and element skins.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/StringField.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace velmora {

// One offer of extra bottles, on the offer's buy button.
class BottleShopItem : public engine::Component {
 public:
  // Scene data.
  int bottleToAdd = 1;
  bool getByAds = false;
  float _coinsCost = 1000;

  void RewardAddBottle();
  void AddBottle();
};

// Shows one bottle offer at a time.
class BottleShop : public engine::Component {
 public:
  // Scene data: parallel lists, one entry per offer.
  engine::List<engine::Ref<engine::GameObject>> _bottleShopItemsText;
  engine::List<engine::Ref<engine::GameObject>> _bottleShopBuyBTNs;
  int currentItem = 0;

  void NextItem();
  void PreviousItem();

 protected:
  void Start() override;

 private:
  void ShowItem(bool show);
};

class RaceShop;

// One element skin offer. Only the offer on show is active; it wires the panel's buttons.
class RaceShopItem : public engine::Component {
 public:
  // Scene data.
  float _cost = 1100;
  engine::StringField _spriteToBuy;
  engine::Ref<engine::Text> _costText;
  engine::Ref<engine::Button> _buyBTN;
  engine::Ref<engine::Button> _nextBTN;
  engine::Ref<engine::Button> _previosBTN;
  engine::Ref<RaceShop> _raceShop;

  static constexpr float FIRST_SKIN_PRICE = 400;

  // The price by the rule: 400 while only the free first skin is owned.
  float Price() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Buy();
  void Pick();
  void ShowPick();
};

class RaceShop : public engine::Component {
 public:
  // Scene data: the offers in paging order; the scene shows offer 0 at first.
  engine::List<engine::Ref<RaceShopItem>> _raceShopItems;
  int currentItem = 0;

  void NextItem();
  void PreviousItem();

 private:
  void Show(bool show);
};

// A price as the panels print it: whole prices without decimals.
std::string PriceText(float price);

}  // namespace velmora
