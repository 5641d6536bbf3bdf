#pragma once
// Draws the screen background in the prison art of the selected race; repaints on race changes only.
// The background is a world sprite far behind the board: screen images are drawn over the world.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class SpriteRenderer;
}

namespace velmora {

class GameDataManager;

class BackgroundDraw : public engine::Component {
 public:
  // Set by the scene.
  engine::Ref<engine::SpriteRenderer> _background;

  void SetBackground();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<GameDataManager> _wallet;  // whose race event we listen to
};

}  // namespace velmora
