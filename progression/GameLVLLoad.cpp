/*
 * Opens the game scene as soon as its component starts.
 */
#include "progression/GameLVLLoad.h"

#include "engine/SceneManager.h"

namespace velmora {

void GameLVLLoad::Start() {
  engine::SceneManager::LoadScene(GAME_SCENE_INDEX);
}

}  // namespace velmora
