#pragma once
// Starts and finishes levels and reports them to analytics; PlayerStat does the bookkeeping.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace velmora {

enum class LevelState { None = 0, Start = 1, Finish = 2 };

class LevelManager : public engine::Component {
 public:
  static inline const int MAX_LEVEL = 500;
  static LevelManager* Instance() { return instance_; }

  // Scene data: the free-race offer, activated on every level load.
  engine::Ref<engine::GameObject> _freeRaceUI;

  void LoadLevel(int level);
  void CompleteLevel();
  int GetCurrentLevel() const { return _currentLevel; }
  LevelState GetLevelState() const { return _levelState; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowFreeRace();
  static void Report(int level, const char* what);

  static inline LevelManager* instance_ = nullptr;
  int _currentLevel = 0;
  LevelState _levelState = LevelState::None;
};

}  // namespace velmora
