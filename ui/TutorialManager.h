#pragma once
// The step-list tutorial: an ordered list of steps shown one at a time on level 1, then the shop
// tutorial when level 7 is set up. Shares "TutorialStep" and "TutorialComplete" with the text tutorial.
#include "core/PrefKeys.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"

namespace velmora {

// One step: the step's own object, and an animated pointer shown after a delay.
class Tutorial : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> _vfxAnimator;
  float _vfxAnimatorDelay = 1.0f;

  void PlayTutorialStep();
  void FinishTutorialStep();

 private:
  engine::Routine ShowPointerLater();
};

class TutorialManager;

// Opens the shop five seconds after it is played, then marks the tutorial complete.
class ShopTutorial : public engine::Component {
 public:
  static constexpr float SHOP_DELAY = 5.0f;

  // Scene data.
  engine::Ref<engine::GameObject> _menuPanel;
  engine::Ref<engine::GameObject> _mainMenu;
  engine::Ref<engine::GameObject> _shopPanel;
  engine::Ref<TutorialManager> _manager;

  void PlayTutorialStep();

 private:
  engine::Routine OpenShopLater();
};

class TutorialManager : public engine::Component {
 public:
  static constexpr const char* STEP_KEY = prefkeys::TUTORIAL_STEP;
  static constexpr const char* COMPLETE_KEY = prefkeys::TUTORIAL_COMPLETE;

  static TutorialManager* Instance() { return instance_; }

  // Scene data.
  engine::List<engine::Ref<Tutorial>> _tutorialsList;
  engine::Ref<ShopTutorial> _shopTutorial;

  void NextTutorialStep();
  void ShowShopTutorial();
  void FinishTutorial();
  int TutorialStep() const { return _tutorialStep; }
  int StepCount() const { return static_cast<int>(_tutorialsList.size()); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowStep();
  void PlayShopTutorial();

  static inline TutorialManager* instance_ = nullptr;
  int _tutorialStep = 0;
  // Level 7 set up before this component started: decided once it has checked the completion mark.
  bool _shopTutorialAsked = false;
};

}  // namespace velmora
