/*
 * Holds the wallet and the owned races in memory and writes them through to the store on every
 * change. A change first updates the field, then saves, then raises its event, so listeners read
 * the new value. If the store is not set, the change still takes effect in memory and the events
 * are still raised.
 */
#include "progression/GameDataManager.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Saturate.h"
#include "progression/SaveLoadManager.h"

namespace velmora {

void GameDataManager::Awake() {
  // The first instance to wake keeps the slot; OnDestroy clears it only for that instance, so
  // destroying a duplicate does no harm to it.
  if (!instance_) instance_ = this;
}

void GameDataManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

// `what` is the consequence for the caller, added to the log message; a null result tells the
// caller to skip storing.
SaveLoadManager* GameDataManager::Store(const char* what) const {
  SaveLoadManager* store = _saveLoadmanager.Get();
  if (!store) engine::Debug::LogError(std::string("GameDataManager: _saveLoadmanager is not set; ") + what);
  return store;
}

void GameDataManager::Start() {
  SaveLoadManager* store = Store("the wallet starts empty and nothing is stored");
  if (!store) return;
  _playerData = store->LoadPlayerData();
  // Listeners that subscribed before this point may have read the default amounts, so they are
  // told to read again.
  _updateCoinsEvent.Invoke();
  _uptadePrisonsCount.Invoke();
  _racesShopData = store->LoadRaceShopData();
}

void GameDataManager::SavePlayerData() {
  if (SaveLoadManager* store = Store("the change is not stored")) store->SavePlayerData(_playerData);
  // Every save announces the gender too, so the prisoners repaint on any wallet change.
  _changeGenderEvent.Invoke();
}

void GameDataManager::AddCoins(int amount) {
  _playerData.coins = engine::SaturatingAdd(_playerData.coins, amount);
  SavePlayerData();
  _updateCoinsEvent.Invoke();
}

void GameDataManager::SpendCoins(int amount) {
  // The amount is widened before it is negated, because the negative of the smallest int does not
  // fit in an int. The sum is clamped at the limits and does not wrap.
  _playerData.coins = engine::SaturatingAdd(_playerData.coins, -static_cast<int64_t>(amount));
  SavePlayerData();
  _updateCoinsEvent.Invoke();
}

void GameDataManager::AddPrison(int amount) {
  _playerData.prisons = engine::SaturatingAdd(_playerData.prisons, amount);
  SavePlayerData();
  _uptadePrisonsCount.Invoke();
}

void GameDataManager::UsePrison() {
  _playerData.prisons = engine::SaturatingAdd(_playerData.prisons, -1);
  SavePlayerData();
  _uptadePrisonsCount.Invoke();
}

void GameDataManager::SetSelectedRace(int newIndex, PrisonerGender gender) {
  // Both fields are set before the save, because SavePlayerData already raises the gender event
  // and its listeners must see the new pair.
  _playerData.selectedRaceIndex = newIndex;
  _playerData.selectedGender = gender;
  SavePlayerData();
  _changeRaceEvent.Invoke();
  _changeGenderEvent.Invoke();
}

void GameDataManager::AddPurchasedRace(int raceIndex) {
  // The list is not searched for duplicates; a repeated index would count as a further race in
  // GetPurchasePrice.
  _racesShopData.purchasedRacesIndexes.push_back(raceIndex);
  if (SaveLoadManager* store = Store("the owned race is not stored")) store->SaveRaceShopData(_racesShopData);
}

bool GameDataManager::IsRacePurchased(int index) const {
  const engine::List<int>& owned = _racesShopData.purchasedRacesIndexes;
  return std::find(owned.begin(), owned.end(), index) != owned.end();
}

int GameDataManager::GetPurchasePrice() const {
  // Race 0 is always owned, so the first race acquired in any way makes every later one dearer.
  return _racesShopData.purchasedRacesIndexes.size() < 2 ? FIRST_RACE_PRICE : RACE_PRICE;
}

}  // namespace velmora
