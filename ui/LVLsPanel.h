#pragma once
// The level list. Rebuilt from scratch every time it is shown, so each entry reflects the progress of
// that moment, then scrolled near the current level on the next frame.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Scene.h"

namespace engine {
class ScrollRect;
}

namespace velmora {

class LVLsUIelement;

class LVLsPanel : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> _panel;  // the scroll view's content, parent of the entries
  engine::Template _elementToSpawn;        // one entry, carrying an LVLsUIelement
  engine::Ref<engine::GameObject> _lvlsMenu;
  engine::Ref<engine::GameObject> _mainMenu;
  engine::Ref<engine::GameObject> _allMenus;
  engine::Ref<engine::ScrollRect> _scrollRect;

  // The vertical scroll position that shows `currentLevel`: 1 at level 5, 0.5 at level 255; above 1
  // for levels 1 to 4 (the scroll view keeps it in range).
  static float ScrollPositionFor(int currentLevel);

  const std::vector<engine::Ref<LVLsUIelement>>& Elements() const { return _elements; }

 protected:
  void OnEnable() override;

 private:
  void Rebuild();
  engine::Routine ScrollToCurrent();

  std::vector<engine::Ref<LVLsUIelement>> _elements;
};

}  // namespace velmora
