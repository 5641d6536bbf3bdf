#include "ui/MenuDismiss.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

namespace velmora {

void MenuDismiss::Update() {
  if (engine::Input::GetBackDown()) Back();
}

void MenuDismiss::Back() {
  engine::GameObject* list = _levelList.Get();
  if (list && list->activeInHierarchy()) {
    if (engine::Button* back = _closeLevelList.Get()) back->Press();
    return;
  }
  engine::GameObject* menu = _menu.Get();
  if (menu && menu->activeInHierarchy()) {
    if (engine::Button* close = _closeMenu.Get()) close->Press();
  }
}

void MenuDismiss::TapOutside() {
  engine::GameObject* menu = _menu.Get();
  if (menu && menu->activeInHierarchy()) {
    if (engine::Button* close = _closeMenu.Get()) close->Press();
  }
}

}  // namespace velmora
