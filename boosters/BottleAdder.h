#pragma once
// The extra-cell button: one spare prison buys one more empty cell for this attempt, at 10 steps; without
// prisons it offers a rewarded advertisement whose prison is spent at once.
#include "engine/Component.h"
#include "engine/StringField.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace velmora {

class BottleFactory;
class PlayerStat;

class BottleAdder : public engine::Component {
 public:
  engine::Text* _amountText = nullptr;   // set by the scene assembly
  engine::GameObject* AdIcon = nullptr;  // set by the scene assembly
  engine::StringField alertMessage = "You used all extra bottle";
  int _stepsToAdd = 10;

  void AddBottle();
  void AddBotle();  // the advertisement's reward
  void SetBottleAmountText();
  void OnNextLevel();
  void OnRestartLevel();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowAdMode(bool adMode);

  engine::Ref<engine::Button> _button;
  engine::Ref<PlayerStat> _playerStat;
  engine::Ref<BottleFactory> _bottleFactory;
  bool _subscribed = false;
};

}  // namespace velmora
