/*
 * Keeps the player's level progress in memory and writes most changes through to the preferences
 * store as they happen. Awake restores the passed levels, step total, current level, back turns
 * and money, and Start then asks the LevelManager for that level. NextLVL records a finished level
 * and requests the following one, while setCurrentLVL prepares a level by resetting the attempt,
 * refilling back turns and handing the layout to the BottleFactory. Spare prisons belong to the
 * wallet when a GameDataManager exists and to a local copy otherwise.
 */
#include "progression/PlayerStat.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/BottleFactory.h"
#include "core/PrefKeys.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Saturate.h"
#include "progression/DifficultyTable.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/PlayerData.h"
#include "progression/SaveLoadManager.h"
#include "services/OnlineDataCore.h"
#include "ui/TutorialManager.h"

namespace velmora {

const char* PlayerStat::RowName(int lvl) {
  // The pointer borrows the row's string, so it is good only while the table keeps that row.
  return DifficultyTable::Shipped().RowFor(lvl).name.c_str();
}

LevelSettings PlayerStat::SettingsForLevel(int lvl) {
  LevelSettings s = DifficultyTable::Shipped().RowFor(lvl).settings;
  // Overwrites whatever the table row holds: level 10 gives true, level 12 false. setCurrentLVL
  // passes the same test to SetLVL, so the two must change together.
  s.IsHideLVL = lvl % 5 == 0;
  return s;
}

void PlayerStat::Awake() {
  instance_ = this;
  for (int i = 1; i <= LevelManager::MAX_LEVEL; ++i) {
    // Passed levels are read as an unbroken run from 1: with keys for 1, 2 and 4, only 1 and 2 are
    // restored.
    if (!engine::PlayerPrefs::HasKey(prefkeys::PassedLevel(i))) break;
    _totalStepAmount =
        engine::SaturatingAdd(_totalStepAmount, engine::PlayerPrefs::GetInt(prefkeys::StepsOnLevel(i), 0));
    _passedLVL.push_back(i);
  }
  _currentLVL = engine::PlayerPrefs::GetInt(prefkeys::CURRENT_LEVEL, 1);
  _backTurnAmount = engine::PlayerPrefs::GetInt(prefkeys::BACK_TURNS, 5);
  _money = engine::PlayerPrefs::GetFloat(prefkeys::MONEY, 0);
}

void PlayerStat::OnDestroy() {
  // Clears the pointer only if it is still this object, so destroying an older instance does not
  // unregister a newer one.
  if (instance_ == this) instance_ = nullptr;
}

void PlayerStat::Start() {
  _bottleFactory = FindObjectOfType<BottleFactory>();
  if (LevelManager* manager = LevelManager::Instance()) {
    manager->LoadLevel(_currentLVL);
  } else {
    engine::Debug::LogError("PlayerStat: no LevelManager, the first level is not loaded");
  }
}

BottleFactory* PlayerStat::Factory() {
  // Searches again while the handle is empty, so a factory that appears after Start is still
  // found.
  if (!_bottleFactory) _bottleFactory = FindObjectOfType<BottleFactory>();
  return _bottleFactory.Get();
}

void PlayerStat::setCurrentLVL(int lvl) {
  // Runs before the level number changes, so OnRestartLVL listeners still read the previous level,
  // while the two next-level events below see the new one with its back turns already refilled.
  Restart();
  _currentLVL = lvl;
  RefillBackTurns();
  engine::PlayerPrefs::SetInt(prefkeys::CURRENT_LEVEL, _currentLVL);
  onNextLVL.Invoke();
  OnNextLVL.Invoke();
  if (BottleFactory* factory = Factory()) {
    factory->SetSettings(getBottleAmountFromCurrentLVL());
    factory->SetLVL(lvl % 5 == 0);
  } else {
    engine::Debug::LogError("PlayerStat: no BottleFactory in the scene, level " + std::to_string(lvl) +
                            " not laid out");
  }
  if (_currentLVL == TUTORIAL_COMPLETE_LEVEL) {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->ShowShopTutorial();
  }
}

void PlayerStat::NextLVL() {
  const int level = _currentLVL;
  // A replay adds no duplicate. Rewarder reads the current level and this list, so the reward has
  // to be worked out before this call, which changes both.
  if (std::find(_passedLVL.begin(), _passedLVL.end(), level) == _passedLVL.end()) _passedLVL.push_back(level);
  engine::PlayerPrefs::SetInt(prefkeys::PassedLevel(level), level);
  engine::PlayerPrefs::SetInt(prefkeys::StepsOnLevel(level), _stepsOnCurrentLVL);
  _totalStepAmount = engine::SaturatingAdd(_totalStepAmount, _stepsOnCurrentLVL);
  if (OnlineDataCore* online = OnlineDataCore::Instance()) {
    online->SetScore(engine::PlayerPrefs::GetString(prefkeys::LOGIN, ""), _totalStepAmount, level);
  }
  // Cleared only after the steps have been stored and added to the total.
  _stepsOnCurrentLVL = 0;
  _currentLVL = level >= LevelManager::MAX_LEVEL ? 1 : level + 1;  // 1 after the last, without overflow
  if (LevelManager* manager = LevelManager::Instance()) {
    manager->LoadLevel(_currentLVL);
  } else {
    engine::Debug::LogError("PlayerStat: no LevelManager, the next level is not loaded");
  }
}

void PlayerStat::RefillBackTurns() {
  // In 64 bits: the added |count − 5| of a stored count near the int limits does not fit an int.
  const int64_t count = _backTurnAmount;
  const int64_t difference = count - 5;
  // A count of 3 gains 2 and becomes 5; a count of 8 gains 3 and becomes 11.
  _backTurnAmount = engine::ClampToInt(count + (difference < 0 ? -difference : difference));
  engine::PlayerPrefs::SetInt(prefkeys::BACK_TURNS, _backTurnAmount);
  _backTurnAmountChanged.Invoke(_backTurnAmount);
}

void PlayerStat::Restart() {
  // Only the per-attempt counters are reset; a caller that also wants back turns refilled must
  // call RefillBackTurns, as setCurrentLVL does.
  _usedBottleOnLVL = 0;
  _stepsOnCurrentLVL = 0;
  OnRestartLVL.Invoke();
}

void PlayerStat::AddStep() {
  // Raises no event, unlike the overload that takes an amount.
  _stepsOnCurrentLVL = engine::SaturatingAdd(_stepsOnCurrentLVL, 1);
}

void PlayerStat::AddStep(int amount) {
  _stepsOnCurrentLVL = engine::SaturatingAdd(_stepsOnCurrentLVL, amount);
  onStepsAdded.Invoke();
}

void PlayerStat::AddBackTurn(int amount) {
  // A change of -1 is accepted and takes one turn; anything lower is logged and leaves the count
  // alone.
  if (amount < -1) {
    engine::Debug::LogError("PlayerStat: AddBackTurn refused a change of " + std::to_string(amount));
    return;
  }
  _backTurnAmount = engine::SaturatingAdd(_backTurnAmount, amount);
  engine::PlayerPrefs::SetInt(prefkeys::BACK_TURNS, _backTurnAmount);
  _backTurnAmountChanged.Invoke(_backTurnAmount);
}

void PlayerStat::RemoveBackTurn() {
  engine::Debug::Log("RemoveBackTurn");
  _backTurnAmount = engine::SaturatingAdd(_backTurnAmount, -1);
  engine::PlayerPrefs::SetInt(prefkeys::BACK_TURNS, _backTurnAmount);
  _backTurnAmountChanged.Invoke(_backTurnAmount);
}

void PlayerStat::AddMoney(float amount) {
  _money += amount;
  // Listeners already see the new balance through Money(), but the store still holds the old one
  // until the next line.
  onMoneyChange.Invoke();
  engine::PlayerPrefs::SetFloat(prefkeys::MONEY, _money);
}

void PlayerStat::RemoveMoney(float amount) {
  _money -= amount;
  onMoneyChange.Invoke();
  engine::PlayerPrefs::SetFloat(prefkeys::MONEY, _money);
}

int PlayerStat::BottleAmount() const {
  if (GameDataManager* wallet = GameDataManager::Instance()) return wallet->GetPrison();
  if (!_bottleAmountRead) {
    _bottleAmount =
        engine::PlayerPrefs::GetInt(SaveLoadManager::PRISON_KEY, PlayerData::DEFAULT_PRISONS_COUNT);
    _bottleAmountRead = true;
  }
  return _bottleAmount;
}

void PlayerStat::AddAvalibleBottle(int amount) {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    // The wallet stores the count and tells the extra-cell button.
    wallet->AddPrison(amount);
  } else {
    // Going through BottleAmount() loads the stored count first; adding to the bare field could
    // start from 0 and overwrite it. With 3 stored, adding 2 saves 5.
    _bottleAmount = engine::SaturatingAdd(BottleAmount(), amount);
    engine::PlayerPrefs::SetInt(SaveLoadManager::PRISON_KEY, _bottleAmount);
  }
  onBottleAdded.Invoke();
  onAvalibleBottleAdded.Invoke();
}

void PlayerStat::BottleAdd() {
  // Stops at 1, which is enough for IsAllBottleAdded, until Restart clears it.
  if (_usedBottleOnLVL <= 0) _usedBottleOnLVL += 1;
}

void PlayerStat::ResetPlayerData() {
  engine::PlayerPrefs::DeleteAll();
}

int PlayerStat::GetLastPrizeLvl() {
  return engine::PlayerPrefs::GetInt(LAST_PRIZE_LEVEL_PREFS, -1);
}

void PlayerStat::SetLastPrizeLvl(int lvl) {
  // The record only rises: after 10, a call with 5 changes nothing. The default of -1 lets level 0
  // count as a first record.
  if (lvl <= GetLastPrizeLvl()) return;
  engine::PlayerPrefs::SetInt(LAST_PRIZE_LEVEL_PREFS, lvl);
  engine::PlayerPrefs::Save();
}

bool PlayerStat::GetFreeRaceGive() {
  // The key's presence is the flag; its value is not read.
  return engine::PlayerPrefs::HasKey(FREE_RACE_GIVE_PREFS);
}

void PlayerStat::SetFreeRaceGive() {
  engine::PlayerPrefs::SetInt(FREE_RACE_GIVE_PREFS, 1);
  engine::PlayerPrefs::Save();
}

}  // namespace velmora
