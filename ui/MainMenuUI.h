#pragma once
// Opens and closes the menu screen.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
}

namespace velmora {

class MainMenuUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> _menuUI;
  engine::Ref<engine::Button> _openMenuButton;
  engine::Ref<engine::Button> _closeMenuButton;

 protected:
  void Start() override;

 private:
  void OpenMenu();
  void CloseMenu();
};

}  // namespace velmora
