/*
 * Keeps the number and state of the current level, stores the number in the preferences and
 * reports each change to analytics. Both LoadLevel and CompleteLevel finish by handing over to
 * PlayerStat. Start only restores the stored number, with 1 as the default, and loads nothing.
 */
#include "progression/LevelManager.h"

#include <string>

#include "core/PrefKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Saturate.h"
#include "engine/services/Analytics.h"
#include "progression/PlayerStat.h"

namespace velmora {

void LevelManager::Awake() {
  engine::Debug::Log("REWORK CLASS");
  if (!instance_) instance_ = this;
}

void LevelManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void LevelManager::Start() {
  _currentLevel = engine::PlayerPrefs::GetInt(prefkeys::CURRENT_LEVEL, 1);
  _levelState = LevelState::None;
}

void LevelManager::Report(int level, const char* what) {
  engine::Analytics::Service()->LogEvent("level_" + std::to_string(level), what, 1);
}

void LevelManager::LoadLevel(int level) {
  engine::PlayerPrefs::Batch batch;  // the level and its refilled back turns
  // Must come before _currentLevel changes, so that the report carries the level being left.
  // CompleteLevel sets the state to Finish, so a completed level is not reported here.
  if (_levelState == LevelState::Start) Report(_currentLevel, "Abadonment");
  _currentLevel = level;
  engine::PlayerPrefs::SetInt(prefkeys::CURRENT_LEVEL, level);
  Report(_currentLevel, "Start");
  _levelState = LevelState::Start;
  ShowFreeRace();
  if (PlayerStat* player = PlayerStat::Player()) {
    player->setCurrentLVL(level);
  } else {
    engine::Debug::LogError("LevelManager: no PlayerStat, level " + std::to_string(level) + " not set up");
  }
}

void LevelManager::CompleteLevel() {
  _levelState = LevelState::Finish;
  // Reported before the number goes up: completing level 7 logs "level_7" and then stores 8.
  Report(_currentLevel, "Complete");
  _currentLevel = engine::SaturatingAdd(_currentLevel, 1);
  engine::PlayerPrefs::SetInt(prefkeys::CURRENT_LEVEL, _currentLevel);
  if (PlayerStat* player = PlayerStat::Player()) {
    player->NextLVL();
  } else {
    engine::Debug::LogError("LevelManager: no PlayerStat, the next level is not loaded");
  }
}

void LevelManager::ShowFreeRace() {
  if (engine::GameObject* offer = _freeRaceUI.Get()) offer->SetActive(true);
}

}  // namespace velmora
