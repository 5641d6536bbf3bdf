#pragma once
// The player's progress through the levels, and the difficulty table that turns a level number into
// its layout.
#include "core/PrefKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "progression/LevelSettings.h"

namespace velmora {

class BottleFactory;

class PlayerStat : public engine::Component {
 public:
  static constexpr int TUTORIAL_COMPLETE_LEVEL = 7;
  static constexpr const char* LAST_PRIZE_LEVEL_PREFS = prefkeys::LAST_PRIZE_LEVEL;
  static constexpr const char* FREE_RACE_GIVE_PREFS = prefkeys::FREE_RACE_GIVEN;

  static PlayerStat* Player() { return instance_; }
  // Anyone may append to these; they are invoked on every level set-up and every attempt restart.
  static inline engine::Event<> OnNextLVL;
  static inline engine::Event<> OnRestartLVL;

  // Scene-editable events.
  engine::ControlEvent<int> _backTurnAmountChanged;
  engine::ControlEvent<> onNextLVL;
  engine::ControlEvent<> onMoneyChange;
  engine::ControlEvent<> onBottleAdded;
  engine::ControlEvent<> onStepsAdded;
  engine::ControlEvent<> onAvalibleBottleAdded;

  // The layout record of a level, straight from the difficulty table.
  static LevelSettings SettingsForLevel(int lvl);
  // The name of that row of the table: L1, L2 or T0..T5.
  static const char* RowName(int lvl);

  const engine::List<int>& PassedLVL() const { return _passedLVL; }
  float Money() const { return _money; }
  int CurrentLVL() const { return _currentLVL; }
  int BackTurnAmount() const { return _backTurnAmount; }
  // The spare prisons: the wallet's count (stored as "BottleAmount"). This is the one count behind both
  // the extra-cell button and the legacy bottle counter; without a wallet in the scene it is kept here.
  int BottleAmount() const;
  bool IsAllBottleAdded() const { return _usedBottleOnLVL > 0; }
  int StepsOnCurrentLVL() const { return _stepsOnCurrentLVL; }
  int TotalStepAmount() const { return _totalStepAmount; }

  void SubscribeToBackTurnAmountChanged(const engine::Action<int>& a) {
    _backTurnAmountChanged.AddListener(a);
  }
  void UnsubscribeToBackTurnAmountChanged(const engine::Action<int>& a) {
    _backTurnAmountChanged.RemoveListener(a);
  }
  void SubscribeToMoneyChange(const engine::Action<>& a) { onMoneyChange.AddListener(a); }
  void UnsubscribeToMoneyChange(const engine::Action<>& a) { onMoneyChange.RemoveListener(a); }
  void SubscribeToBottleAdd(const engine::Action<>& a) { onBottleAdded.AddListener(a); }
  void UnsubscribeToBottleAdd(const engine::Action<>& a) { onBottleAdded.RemoveListener(a); }

  void setCurrentLVL(int lvl);
  void NextLVL();
  void Restart();
  void AddStep();
  void AddStep(int amount);
  void AddBackTurn(int amount);
  // AddBackTurn(|count − 5|), as every level start and restart does: any count up to 5 becomes 5.
  void RefillBackTurns();
  void RemoveBackTurn();
  void AddMoney(float amount);
  void RemoveMoney(float amount);
  void AddAvalibleBottle(int amount);
  void BottleAdd();
  void ResetPlayerData();

  static int GetLastPrizeLvl();
  static void SetLastPrizeLvl(int lvl);
  static bool GetFreeRaceGive();
  static void SetFreeRaceGive();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  LevelSettings getBottleAmountFromCurrentLVL() const { return SettingsForLevel(_currentLVL); }
  BottleFactory* Factory();

  static inline PlayerStat* instance_ = nullptr;
  int _currentLVL = 0;
  int _backTurnAmount = 0;
  float _money = 0;
  engine::List<int> _passedLVL;
  int _totalStepAmount = 0;
  int _stepsOnCurrentLVL = 0;
  // Only used when the scene has no wallet; read from the store on first use.
  mutable int _bottleAmount = 0;
  mutable bool _bottleAmountRead = false;
  int _usedBottleOnLVL = 0;
  engine::Ref<BottleFactory> _bottleFactory;
};

}  // namespace velmora
