#pragma once
// The app's two scenes: the loader (build index 0) and the game (build index 1).
namespace engine {
class Scene;
}

namespace velmora {

void RegisterScenes();
void BuildLoaderScene(engine::Scene& scene);
// False (with the reason logged) when the scene data cannot be read; the scene is then left without a board.
bool BuildGameScene(engine::Scene& scene);

}  // namespace velmora
