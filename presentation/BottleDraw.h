#pragma once
// Draws a cell in the prison art of the selected race. The gender does not change it, so only race changes
// repaint it.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class SpriteRenderer;
}

namespace velmora {

class GameDataManager;

class BottleDraw : public engine::Component {
 public:
  void SetSprite();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::SpriteRenderer> _spriteRenderer;  // on this object
  engine::Ref<GameDataManager> _wallet;                 // whose race event we listen to
};

}  // namespace velmora
