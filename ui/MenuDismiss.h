#pragma once
// The menu goes away the way a phone's menus do: the back key (Escape on a desktop) steps back out of the
// level list, the shop or the score table to the menu's own face, then closes the menu; a tap outside the
// menu's panel closes it too. Both press the screen's own close buttons, so whatever listens to those (the
// shop closing with the menu) follows.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace velmora {

// A screen that takes the menu panel's place (level list, shop, score table) and the button that leaves it.
struct MenuScreen {
  engine::Ref<engine::GameObject> screen;
  engine::Ref<engine::Button> close;
};

class MenuDismiss final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::GameObject> _menu;
  engine::Ref<engine::GameObject> _levelList;
  engine::Ref<engine::Button> _closeMenu;
  engine::Ref<engine::Button> _closeLevelList;
  std::vector<MenuScreen> _screens;  // besides the level list

  void Back();  // what the back key does
  void TapOutside();

 protected:
  void Update() override;
};

// On the menu panel: whatever way the menu was left (a screen's own close, the shop's "SELECT", the back
// key, a tutorial that hid the menu's face to show the shop), it opens on its own face again. Code that
// opens the menu on another screen switches that screen on after the menu.
class MenuFace final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::GameObject> _face;                  // MainMenu
  std::vector<engine::Ref<engine::GameObject>> _screens;  // shown over or instead of it

 protected:
  void OnEnable() override;
};

}  // namespace velmora
