#pragma once
// The player's wallet and wardrobe: coins, spare prisons, owned races and the selected race and gender.
// Every change is stored at once; four events tell the rest of the game.
#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "progression/PlayerData.h"
#include "progression/RacesShopData.h"

namespace velmora {

class SaveLoadManager;

class GameDataManager : public engine::Component {
 public:
  static constexpr int FIRST_RACE_PRICE = 400;
  static constexpr int RACE_PRICE = 1220;

  static GameDataManager* Instance() { return instance_; }

  // Set by the scene.
  engine::Ref<SaveLoadManager> _saveLoadmanager;

  void UpdateCoinsEventSubscribe(const engine::Action<>& action) { _updateCoinsEvent.AddListener(action); }
  void UpdateCoinsEventUnSubscribe(const engine::Action<>& action) {
    _updateCoinsEvent.RemoveListener(action);
  }
  void UpdatePrisonsEventSubscribe(const engine::Action<>& action) {
    _uptadePrisonsCount.AddListener(action);
  }
  void UpdatePrisonsEventUnSubscribe(const engine::Action<>& action) {
    _uptadePrisonsCount.RemoveListener(action);
  }
  void ChangeRaceEventSubscribe(const engine::Action<>& action) { _changeRaceEvent.AddListener(action); }
  void ChangeRaceEventUnSubscribe(const engine::Action<>& action) { _changeRaceEvent.RemoveListener(action); }
  void ChangeGenderEventSubscribe(const engine::Action<>& action) { _changeGenderEvent.AddListener(action); }
  void ChangeGenderEventUnSubscribe(const engine::Action<>& action) {
    _changeGenderEvent.RemoveListener(action);
  }

  int GetCoins() const { return _playerData.coins; }
  bool CanSpendCoins(int amount) const { return _playerData.coins >= amount; }
  void AddCoins(int amount);
  void SpendCoins(int amount);  // callers test CanSpendCoins first

  int GetPrison() const { return _playerData.prisons; }
  bool TryUsePrison() const { return _playerData.prisons > 0; }  // a test only
  void AddPrison(int amount);
  void UsePrison();  // callers test TryUsePrison first

  int GetSelectedRaceIndex() const { return _playerData.selectedRaceIndex; }
  PrisonerGender GetSelectedGender() const { return _playerData.selectedGender; }
  void SetSelectedRace(int newIndex, PrisonerGender gender);

  // Callers add only races not owned yet.
  void AddPurchasedRace(int raceIndex);
  bool IsRacePurchased(int index) const;
  int GetPurchasePrice() const;
  const engine::List<int>& PurchasedRaces() const { return _racesShopData.purchasedRacesIndexes; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SavePlayerData();
  SaveLoadManager* Store(const char* what) const;

  static inline GameDataManager* instance_ = nullptr;
  PlayerData _playerData;
  RacesShopData _racesShopData;
  engine::Event<> _updateCoinsEvent;
  engine::Event<> _uptadePrisonsCount;
  engine::Event<> _changeRaceEvent;
  engine::Event<> _changeGenderEvent;
};

}  // namespace velmora
