#include "progression/PlayerStat.h"

#include <algorithm>
#include <cstdlib>

#include "core/BottleFactory.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Saturate.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/PlayerData.h"
#include "progression/SaveLoadManager.h"
#include "services/OnlineDataCore.h"
#include "ui/TutorialManager.h"

namespace velmora {

namespace {

std::string Key(const char* prefix, int lvl) {
  return prefix + std::to_string(lvl);
}

struct Row {
  int total, inRow, columns, elements, empty;
  float scale;
  engine::Vector3 start;
  engine::Vector2 gap;
  float gapElement, scaleElement;
};

// L1, L2, then T0..T5.
const Row kL1{3, 4, 2, 4, 1, 1.0f, {16, 0.7f, 0}, {32, -6}, -3, 1.0f};
const Row kL2{4, 4, 2, 4, 1, 1.0f, {16, 0.7f, 0}, {32, -6}, -3, 1.0f};
const Row kT[6] = {
    {5, 4, 2, 4, 2, 1.0f, {16, 0.7f, 0}, {32, -6}, -3, 1.0f},
    {7, 4, 2, 4, 2, 1.0f, {16, 4.5f, 0}, {32, -6}, -2, 1.0f},
    {9, 5, 2, 5, 2, 1.0f, {16, 8.33f, 0}, {32, -6}, -1.5f, 1.0f},
    {11, 6, 2, 5, 2, 1.0f, {16, 13.15f, 0}, {32, -6}, -1.5f, 1.0f},
    {13, 7, 2, 6, 2, 1.0f, {16, 14.81f, 0}, {32, -6}, -1.1f, 1.0f},
    {15, 8, 2, 6, 2, 0.85f, {16, 15.56f, 0}, {32, -5.2f}, -1.1f, 1.0f},
};

const Row& RowFor(int lvl) {
  if (lvl == 1) return kL1;
  if (lvl == 2) return kL2;
  int band = 0;
  if (lvl >= 300 && lvl <= 500) {
    band = 5;
  } else if (lvl >= 150 && lvl < 300) {
    band = 4;
  } else if (lvl >= 70 && lvl < 150) {
    band = 3;
  } else if (lvl >= 30 && lvl < 70) {
    band = 2;
  } else if (lvl >= 15 && lvl < 30) {
    band = 1;
  } else {
    return kT[0];  // 3-14, and anything outside 1..500
  }
  if (lvl % 3 == 0) band = std::max(0, band - 1);
  return kT[band];
}

}  // namespace

const char* PlayerStat::RowName(int lvl) {
  const Row& r = RowFor(lvl);
  if (&r == &kL1) return "L1";
  if (&r == &kL2) return "L2";
  static const char* const kNames[6] = {"T0", "T1", "T2", "T3", "T4", "T5"};
  return kNames[&r - kT];
}

LevelSettings PlayerStat::SettingsForLevel(int lvl) {
  const Row& r = RowFor(lvl);
  LevelSettings s(r.total, r.inRow, r.columns, r.elements, r.empty, r.scale, r.start, r.gap, r.gapElement,
                  r.scaleElement);
  s.IsHideLVL = lvl % 5 == 0;
  return s;
}

void PlayerStat::Awake() {
  instance_ = this;
  for (int i = 1; i <= LevelManager::MAX_LEVEL; ++i) {
    if (!engine::PlayerPrefs::HasKey(Key("pasedLVL", i))) break;
    _totalStepAmount =
        engine::SaturatingAdd(_totalStepAmount, engine::PlayerPrefs::GetInt(Key("stepsOnLVL", i), 0));
    _passedLVL.push_back(i);
  }
  _currentLVL = engine::PlayerPrefs::GetInt("currentLVL", 1);
  _backTurnAmount = engine::PlayerPrefs::GetInt("backTurnAmount", 5);
  _money = engine::PlayerPrefs::GetFloat("money", 0);
}

void PlayerStat::OnDestroy() {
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
  if (!_bottleFactory) _bottleFactory = FindObjectOfType<BottleFactory>();
  return _bottleFactory.Get();
}

void PlayerStat::setCurrentLVL(int lvl) {
  Restart();
  _currentLVL = lvl;
  RefillBackTurns();
  engine::PlayerPrefs::SetInt("currentLVL", _currentLVL);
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
  if (std::find(_passedLVL.begin(), _passedLVL.end(), level) == _passedLVL.end()) _passedLVL.push_back(level);
  engine::PlayerPrefs::SetInt(Key("pasedLVL", level), level);
  engine::PlayerPrefs::SetInt(Key("stepsOnLVL", level), _stepsOnCurrentLVL);
  _totalStepAmount = engine::SaturatingAdd(_totalStepAmount, _stepsOnCurrentLVL);
  if (OnlineDataCore* online = OnlineDataCore::Instance()) {
    online->SetScore(engine::PlayerPrefs::GetString("login", ""), _totalStepAmount, level);
  }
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
  _backTurnAmount = engine::ClampToInt(count + (difference < 0 ? -difference : difference));
  engine::PlayerPrefs::SetInt("backTurnAmount", _backTurnAmount);
  _backTurnAmountChanged.Invoke(_backTurnAmount);
}

void PlayerStat::Restart() {
  _usedBottleOnLVL = 0;
  _stepsOnCurrentLVL = 0;
  OnRestartLVL.Invoke();
}

void PlayerStat::AddStep() {
  _stepsOnCurrentLVL = engine::SaturatingAdd(_stepsOnCurrentLVL, 1);
}

void PlayerStat::AddStep(int amount) {
  _stepsOnCurrentLVL = engine::SaturatingAdd(_stepsOnCurrentLVL, amount);
  onStepsAdded.Invoke();
}

void PlayerStat::AddBackTurn(int amount) {
  if (amount < -1) {
    engine::Debug::LogError("PlayerStat: AddBackTurn refused a change of " + std::to_string(amount));
    return;
  }
  _backTurnAmount = engine::SaturatingAdd(_backTurnAmount, amount);
  engine::PlayerPrefs::SetInt("backTurnAmount", _backTurnAmount);
  _backTurnAmountChanged.Invoke(_backTurnAmount);
}

void PlayerStat::RemoveBackTurn() {
  engine::Debug::Log("RemoveBackTurn");
  _backTurnAmount = engine::SaturatingAdd(_backTurnAmount, -1);
  engine::PlayerPrefs::SetInt("backTurnAmount", _backTurnAmount);
  _backTurnAmountChanged.Invoke(_backTurnAmount);
}

void PlayerStat::AddMoney(float amount) {
  _money += amount;
  onMoneyChange.Invoke();
  engine::PlayerPrefs::SetFloat("money", _money);
}

void PlayerStat::RemoveMoney(float amount) {
  _money -= amount;
  onMoneyChange.Invoke();
  engine::PlayerPrefs::SetFloat("money", _money);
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
    _bottleAmount = engine::SaturatingAdd(BottleAmount(), amount);
    engine::PlayerPrefs::SetInt(SaveLoadManager::PRISON_KEY, _bottleAmount);
  }
  onBottleAdded.Invoke();
  onAvalibleBottleAdded.Invoke();
}

void PlayerStat::BottleAdd() {
  if (_usedBottleOnLVL <= 0) _usedBottleOnLVL += 1;
}

void PlayerStat::ResetPlayerData() {
  engine::PlayerPrefs::DeleteAll();
}

int PlayerStat::GetLastPrizeLvl() {
  return engine::PlayerPrefs::GetInt(LAST_PRIZE_LEVEL_PREFS, -1);
}

void PlayerStat::SetLastPrizeLvl(int lvl) {
  if (lvl <= GetLastPrizeLvl()) return;
  engine::PlayerPrefs::SetInt(LAST_PRIZE_LEVEL_PREFS, lvl);
  engine::PlayerPrefs::Save();
}

bool PlayerStat::GetFreeRaceGive() {
  return engine::PlayerPrefs::HasKey(FREE_RACE_GIVE_PREFS);
}

void PlayerStat::SetFreeRaceGive() {
  engine::PlayerPrefs::SetInt(FREE_RACE_GIVE_PREFS, 1);
  engine::PlayerPrefs::Save();
}

}  // namespace velmora
