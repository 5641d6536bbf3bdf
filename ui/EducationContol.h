#pragma once
// The text tutorial: four hints in turn, driven by the move engine: the first when level 1 starts, the
// second when a cell is selected, the third when the prisoners of a move have landed (a tap then hides
// it), and the closing hint, which leads into the shop and marks the tutorial complete.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace velmora {

class EducationContol : public engine::Component {
 public:
  static constexpr float CLOSING_HINT_TIME = 5.0f;

  // Scene data. TextObjects: the three step hints, then the closing hint.
  std::vector<engine::Ref<engine::GameObject>> TextObjects;
  std::vector<engine::Ref<engine::GameObject>> MenuObjects;
  engine::Ref<engine::GameObject> MainMenu;
  engine::Ref<engine::GameObject> Panel;

  void CompleteTutorial();
  int TutorialStep() const { return _tutorialStep; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowFirstText();
  void ShowSecondText();
  void ShowThirdText();
  void SetText(size_t index, bool active);
  bool TextActive(size_t index) const;
  void SaveStep(int step);
  engine::Routine OpenShopLater();

  int _tutorialStep = 0;
};

}  // namespace velmora
