/*
 * Puts the shared race card to two uses: a tab that sells races for coins and selects owned ones,
 * and an offer that gives one race away. Both page by stepping the inherited index and then
 * reloading the card, so the card, the price and the purchase all refer to the same _raceIndex.
 * The tab buys and selects in separate presses, while the offer does both in one. The offer hides
 * itself on another level, once it has been given, or when no unowned race is left.
 */
#include "shop/ShopRaceUI.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "presentation/PrisonerShopDatabase.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "shop/ShopPurchaseGroupUI.h"
#include "shop/ShopUI.h"
#include "ui/Alert.h"

namespace velmora {

namespace {

void CloseShopAndMenu(engine::Component& from) {
  if (CloseShopFix* fix = from.GetComponent<CloseShopFix>()) {
    fix->Close();
  } else {
    engine::Debug::LogError(from.name() + ": no CloseShopFix on its object");
  }
}

}  // namespace

// ---- race tab

void ShopRaceUI::OnEnable() {
  WireGenderEvent();
  if (ShopPurchaseGroupUI* group = _purchaseGroup.Get()) {
    group->OnNext(Bound<&ShopRaceUI::NextRace>(this));
    group->OnPrew(Bound<&ShopRaceUI::PrewRace>(this));
    ShowPurchaseInfo();
    group->OnPurchase(Bound<&ShopRaceUI::PurchaseRace>(this));
  }
}

void ShopRaceUI::Start() {
  LoadRaceInfo();
}

void ShopRaceUI::NextRace() {
  StepIndex(1);
  LoadRaceInfo();
  ShowPurchaseInfo();
}

void ShopRaceUI::PrewRace() {
  StepIndex(-1);
  LoadRaceInfo();
  ShowPurchaseInfo();
}

void ShopRaceUI::ShowPurchaseInfo() {
  ShopPurchaseGroupUI* group = _purchaseGroup.Get();
  GameDataManager* wallet = Wallet("ShopRaceUI");
  if (!group || !wallet) return;
  // The price is asked for without an index, so one current price stands for whichever unowned
  // race is on show.
  group->SetPrice(wallet->IsRacePurchased(_raceIndex) ? SELECT_ITEM_TEXT
                                                      : std::to_string(wallet->GetPurchasePrice()));
}

void ShopRaceUI::PurchaseRace() {
  GameDataManager* wallet = Wallet("ShopRaceUI");
  if (!wallet) return;
  // An owned race is selected instead of sold, so after a purchase it takes a second press to put
  // the race in use and close the shop.
  if (wallet->IsRacePurchased(_raceIndex)) {
    wallet->SetSelectedRace(_raceIndex, _gender);
    CloseShopAndMenu(*this);
    return;
  }
  // With no race at the index there is nothing to sell, and this is settled before any coins are
  // touched.
  if (!Race()) return;
  const int price = wallet->GetPurchasePrice();
  if (!wallet->CanSpendCoins(price)) {
    if (Alert* alert = Alert::Instance()) alert->ShowAlert("Not enough money");
    return;
  }
  {
    engine::PlayerPrefs::Batch purchase;  // the coins and the race are stored together
    wallet->SpendCoins(price);
    wallet->AddPurchasedRace(_raceIndex);
  }
  ShowPurchaseInfo();
}

// ---- free race

void FreeRaceUI::OnEnable() {
  // The level being set up: the level manager has it before the player's record is moved on.
  const LevelManager* manager = LevelManager::Instance();
  const PlayerStat* player = PlayerStat::Player();
  // Without a level manager the player's record decides. With neither, the level is 0, which is
  // not FREE_RACE_LEVEL, so the offer is hidden.
  const int level = manager ? manager->GetCurrentLevel() : player ? player->CurrentLVL() : 0;
  if (level != FREE_RACE_LEVEL || PlayerStat::GetFreeRaceGive()) {
    Hide();
    return;
  }
  const auto onLevel = engine::Action<>::Bind<&FreeRaceUI::OnLevelSetUp>(this);
  // Removed before it is added, so enabling again leaves one listener and not two.
  PlayerStat::OnNextLVL.RemoveListener(onLevel);
  PlayerStat::OnNextLVL.AddListener(onLevel);
  WireGenderEvent();
  if (ShopPurchaseGroupUI* group = _purchaseGroup.Get()) {
    group->OnNext(Bound<&FreeRaceUI::NextRace>(this));
    group->OnPrew(Bound<&FreeRaceUI::PrewRace>(this));
    group->SetPrice(SELECT_ITEM_TEXT);
    group->OnPurchase(Bound<&FreeRaceUI::PurchaseRace>(this));
  }
}

void FreeRaceUI::OnDisable() {
  PlayerStat::OnNextLVL.RemoveListener(engine::Action<>::Bind<&FreeRaceUI::OnLevelSetUp>(this));
}

void FreeRaceUI::OnLevelSetUp() {
  const PlayerStat* player = PlayerStat::Player();
  if (player && player->CurrentLVL() != FREE_RACE_LEVEL) Hide();
}

void FreeRaceUI::Start() {
  // Runs before the card is loaded, so that the first race shown is one not owned.
  Search(1);
  LoadRaceInfo();
}

void FreeRaceUI::Hide() {
  if (engine::GameObject* panel = _selectFreeRace.Get()) {
    panel->SetActive(false);
  } else {
    engine::Debug::LogError("FreeRaceUI: _selectFreeRace is not set");
  }
}

void FreeRaceUI::Search(int delta) {
  GameDataManager* wallet = Wallet("FreeRaceUI");
  if (!wallet) return;
  const int count = Count();
  // One full turn at most. With 3 races of which only index 2 is unowned, a search by 1 from index
  // 0 steps over 0 and 1 and returns at 2. If all are owned, or the catalogue is empty, the loop
  // runs out and the offer is hidden.
  for (int i = 0; i < count; ++i) {
    if (!wallet->IsRacePurchased(_raceIndex)) return;
    StepIndex(delta);
  }
  Hide();
}

void FreeRaceUI::NextRace() {
  // The step must come first, as Search stays where it is when the race on show is not owned.
  StepIndex(1);
  Search(1);
  LoadRaceInfo();
  if (ShopPurchaseGroupUI* group = _purchaseGroup.Get()) group->SetPrice(SELECT_ITEM_TEXT);
}

void FreeRaceUI::PrewRace() {
  StepIndex(-1);
  Search(-1);
  LoadRaceInfo();
  if (ShopPurchaseGroupUI* group = _purchaseGroup.Get()) group->SetPrice(SELECT_ITEM_TEXT);
}

void FreeRaceUI::PurchaseRace() {
  GameDataManager* wallet = Wallet("FreeRaceUI");
  if (!wallet || !Race()) return;
  {
    engine::PlayerPrefs::Batch gift;  // the race, the marker and the selection are stored together
    // Owning it already (bought meanwhile) must not list it twice.
    if (!wallet->IsRacePurchased(_raceIndex)) wallet->AddPurchasedRace(_raceIndex);
    // From here on OnEnable finds the marker and hides the offer instead of making it again.
    PlayerStat::SetFreeRaceGive();
    if (ShopPurchaseGroupUI* group = _purchaseGroup.Get()) group->SetPrice(SELECT_ITEM_TEXT);
    wallet->SetSelectedRace(_raceIndex, _gender);
  }
  CloseShopAndMenu(*this);
  Hide();
}

}  // namespace velmora
