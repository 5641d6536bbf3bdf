/*
 * Fills the scroll view with one entry for each level from 1 to MAX_LEVEL, then moves it to the
 * player's current level. OnEnable rebuilds first and starts the scroll routine second; the two
 * fail separately, so a missing template is logged and the scroll still runs.
 */
#include "ui/LVLsPanel.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ScrollRect.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "ui/LVLsUIelement.h"

namespace velmora {

// Falls by 1 / MAX_LEVEL per level: with 500 levels, level 105 gives 1 - 100 / 500 = 0.8.
float LVLsPanel::ScrollPositionFor(int currentLevel) {
  // In double: a stored level near the int limits must not overflow on the way.
  return static_cast<float>(1.0 - (static_cast<double>(currentLevel) - 5.0) / LevelManager::MAX_LEVEL);
}

void LVLsPanel::OnEnable() {
  Rebuild();
  StartRoutine(ScrollToCurrent());
}

void LVLsPanel::Rebuild() {
  for (const engine::Ref<LVLsUIelement>& element : _elements) {
    if (LVLsUIelement* e = element.Get()) Destroy(e->gameObject());
  }
  // Cleared before the checks below, so a rebuild that stops early leaves no references to
  // destroyed entries.
  _elements.clear();

  engine::GameObject* content = _panel.Get();
  if (!content) {
    engine::Debug::LogError("LVLsPanel: the entries' parent (_panel) is not set");
    return;
  }
  if (!_elementToSpawn) {
    engine::Debug::LogError("LVLsPanel: the entry template (_elementToSpawn) is not set");
    return;
  }
  _elements.reserve(static_cast<size_t>(LevelManager::MAX_LEVEL));
  for (int level = 1; level <= LevelManager::MAX_LEVEL; ++level) {
    engine::GameObject* entry = scene()->Instantiate(_elementToSpawn, content);
    LVLsUIelement* element = entry ? entry->GetComponent<LVLsUIelement>() : nullptr;
    if (!element) {
      engine::Debug::LogError("LVLsPanel: the entry template makes no LVLsUIelement (level " +
                              std::to_string(level) + ")");
      // Every level uses the same template, so the loop stops at the first failure instead of
      // logging it for each level.
      if (entry) Destroy(entry);
      return;
    }
    element->setLVL(level, _lvlsMenu.Get(), _mainMenu.Get(), _allMenus.Get());
    _elements.emplace_back(element);
  }
}

engine::Routine LVLsPanel::ScrollToCurrent() {
  // The entries were made only this frame, and a normalized position is relative to the content's
  // size.
  co_await engine::NextFrame{};
  engine::ScrollRect* scroll = _scrollRect.Get();
  if (!scroll) {
    engine::Debug::LogError("LVLsPanel: the scroll view (_scrollRect) is not set");
    co_return;
  }
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("LVLsPanel: there is no PlayerStat in the scene");
    co_return;
  }
  scroll->SetHorizontalNormalizedPosition(0);
  scroll->SetVerticalNormalizedPosition(ScrollPositionFor(player->CurrentLVL()));
}

}  // namespace velmora
