#pragma once
// One entry of the level list: its number, the passed mark, and a button that starts the level.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace velmora {

class LVLsUIelement : public engine::Component {
 public:
  // Template data.
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Text> _text;
  engine::Ref<engine::GameObject> _passedMarker;

  // Called by the level list for each entry it makes.
  void setLVL(int lvlToSet, engine::GameObject* lvlMenu, engine::GameObject* mainMenu,
              engine::GameObject* allMenus);

  int Level() const { return _lvlToSet; }

 protected:
  void Start() override;
  void OnEnable() override { UpdateState(); }

 private:
  void UpdateState();
  void Choose();

  int _lvlToSet = 0;
  engine::Ref<engine::GameObject> _lvlMenu;
  engine::Ref<engine::GameObject> _mainMeny;
  engine::Ref<engine::GameObject> _allMenus;
};

}  // namespace velmora
