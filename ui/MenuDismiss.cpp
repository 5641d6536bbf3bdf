/*
 * Turns a back key press into one step out of the menu, and puts the menu on its own face whenever
 * it is enabled.
 */
#include "ui/MenuDismiss.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

namespace velmora {

void MenuDismiss::Update() {
  if (engine::Input::GetBackDown()) Back();
}

void MenuDismiss::Back() {
  engine::GameObject* menu = _menu.Get();
  if (!menu || !menu->activeInHierarchy()) return;
  engine::GameObject* list = _levelList.Get();
  if (list && list->activeInHierarchy()) {
    if (engine::Button* back = _closeLevelList.Get()) back->Press();
    // An open list uses up the press even without a close button, so the menu does not close
    // underneath it.
    return;
  }
  for (const MenuScreen& s : _screens) {
    engine::GameObject* screen = s.screen.Get();
    if (screen && screen->activeInHierarchy()) {
      if (engine::Button* close = s.close.Get()) close->Press();
      return;
    }
  }
  if (engine::Button* close = _closeMenu.Get()) close->Press();
}

void MenuDismiss::TapOutside() {
  engine::GameObject* menu = _menu.Get();
  if (menu && menu->activeInHierarchy()) {
    if (engine::Button* close = _closeMenu.Get()) close->Press();
  }
}

void MenuFace::OnEnable() {
  for (const auto& screen : _screens) {
    if (engine::GameObject* s = screen.Get()) s->SetActive(false);
  }
  // Switched on last, so the face ends up shown even if it is also among the screens.
  if (engine::GameObject* face = _face.Get()) face->SetActive(true);
}

}  // namespace velmora
