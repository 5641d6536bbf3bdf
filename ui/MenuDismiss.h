#pragma once
// The menu goes away the way a phone's menus do: the back key (Escape on a desktop) steps back out of the
// level list, then closes the menu; a tap outside the menu's panel closes it too. Both press the screen's
// own close buttons, so whatever listens to those (the shop closing with the menu) follows.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace velmora {

class MenuDismiss final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::GameObject> _menu;
  engine::Ref<engine::GameObject> _levelList;
  engine::Ref<engine::Button> _closeMenu;
  engine::Ref<engine::Button> _closeLevelList;

  void Back();  // what the back key does
  void TapOutside();

 protected:
  void Update() override;
};

}  // namespace velmora
