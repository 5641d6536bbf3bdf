/*
 * Shows one level's number and state, and starts that level when pressed. The panel calls setLVL
 * to hand over the level and the menus; UpdateState then reads the player's passed levels, and
 * runs again on enable and on start. Choose uses the stored level and menus, so setLVL has to come
 * before a press.
 */
#include "ui/LVLsUIelement.h"

#include <algorithm>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"

namespace velmora {

void LVLsUIelement::setLVL(int lvlToSet, engine::GameObject* lvlMenu, engine::GameObject* mainMenu,
                           engine::GameObject* allMenus) {
  _lvlToSet = lvlToSet;
  _lvlMenu = lvlMenu;
  _mainMeny = mainMenu;
  _allMenus = allMenus;
  if (engine::Text* label = _text.Get()) {
    label->text = std::to_string(lvlToSet);
  } else {
    engine::Debug::LogError("LVLsUIelement: the level label (_text) is not set");
  }
  // The entry woke before it knew its level; make it right before anyone can press it.
  UpdateState();
}

void LVLsUIelement::Start() {
  if (engine::Button* button = _button.Get()) {
    button->onClick.AddListener(engine::Action<>::Bind<&LVLsUIelement::Choose>(this));
  } else {
    engine::Debug::LogError("LVLsUIelement: _button is not set (level " + std::to_string(_lvlToSet) + ")");
  }
  UpdateState();
}

void LVLsUIelement::UpdateState() {
  PlayerStat* player = PlayerStat::Player();
  if (!player) return;
  const engine::List<int>& passed = player->PassedLVL();
  // Nothing here hides the marker, so an entry not yet passed keeps the state the template gave
  // it.
  if (std::find(passed.begin(), passed.end(), _lvlToSet) != passed.end()) {
    if (engine::GameObject* marker = _passedMarker.Get()) marker->SetActive(true);
  }
  // Counting passed levels, not the highest one: a gap in the run keeps later levels locked.
  if (engine::Button* button = _button.Get()) {
    // With three levels passed, levels 1 to 4 can be pressed and 5 cannot. Before setLVL the level
    // is 0, which passes this test.
    button->interactable = static_cast<int>(passed.size()) + 1 >= _lvlToSet;
  }
}

void LVLsUIelement::Choose() {
  // Checked before any menu is switched, so a failed press leaves the player on the list.
  LevelManager* levels = LevelManager::Instance();
  if (!levels) {
    engine::Debug::LogError("LVLsUIelement: there is no LevelManager in the scene");
    return;
  }
  levels->LoadLevel(_lvlToSet);
  if (engine::GameObject* main = _mainMeny.Get()) main->SetActive(true);
  if (engine::GameObject* list = _lvlMenu.Get()) list->SetActive(false);
  if (engine::GameObject* all = _allMenus.Get()) all->SetActive(false);
}

}  // namespace velmora
