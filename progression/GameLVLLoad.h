#pragma once
// The loader scene's only job: open the game scene.
#include "engine/Component.h"

namespace velmora {

class GameLVLLoad : public engine::Component {
 public:
  static constexpr int GAME_SCENE_INDEX = 1;

 protected:
  void Start() override;
};

}  // namespace velmora
