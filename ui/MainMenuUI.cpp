/*
 * Connects two buttons at start, one that switches the menu object on and one that switches it
 * off. Each button is checked on its own, so a missing one is logged and the other still works.
 */
#include "ui/MainMenuUI.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace velmora {

void MainMenuUI::Start() {
  // Replacing rather than adding, so a second start never doubles the press.
  if (engine::Button* open = _openMenuButton.Get()) {
    // This drops every listener added from code so far, so others that need these presses must
    // subscribe after this Start.
    open->onClick.RemoveAllListeners();
    open->onClick.AddListener(engine::Action<>::Bind<&MainMenuUI::OpenMenu>(this));
  } else {
    engine::Debug::LogError("MainMenuUI: _openMenuButton is not set");
  }
  if (engine::Button* close = _closeMenuButton.Get()) {
    close->onClick.RemoveAllListeners();
    close->onClick.AddListener(engine::Action<>::Bind<&MainMenuUI::CloseMenu>(this));
  } else {
    engine::Debug::LogError("MainMenuUI: _closeMenuButton is not set");
  }
}

void MainMenuUI::OpenMenu() {
  if (engine::GameObject* menu = _menuUI.Get()) {
    menu->SetActive(true);
  } else {
    engine::Debug::LogError("MainMenuUI: _menuUI is not set");
  }
}

void MainMenuUI::CloseMenu() {
  if (engine::GameObject* menu = _menuUI.Get()) {
    menu->SetActive(false);
  } else {
    engine::Debug::LogError("MainMenuUI: _menuUI is not set");
  }
}

}  // namespace velmora
