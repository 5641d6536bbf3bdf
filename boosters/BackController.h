#pragma once
// The undo button: each press takes the last move back and spends a back turn; at zero it offers a
// rewarded advertisement instead.
#include "engine/Component.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace velmora {

class ElementSwitcher;
class PlayerStat;

class BackController : public engine::Component {
 public:
  engine::GameObject* AdIcon = nullptr;      // set by the scene assembly
  engine::GameObject* AmountText = nullptr;  // set by the scene assembly
  int _backTurnAmountToAdd = 5;

  void GoBack();
  void goBackAdd();

 protected:
  void Start() override;

 private:
  void ShowAdMode(bool adMode);

  engine::Ref<engine::Button> _button;
  engine::Ref<PlayerStat> _playerStat;
  engine::Ref<ElementSwitcher> _elementSwitcher;
};

}  // namespace velmora
