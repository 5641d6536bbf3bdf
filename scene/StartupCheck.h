#pragma once
// The checks made before the game scene is built, and what the player sees when they fail.
#include <string>

namespace engine {
class Scene;
}

namespace velmora {

// Reads every data file of assets/data the game scene is built from. False with the first loader's
// message, which names the file and the field.
bool CheckGameData(std::string& error);

// A scene that shows why the game cannot start: a title and the message, nothing to play.
void BuildDataErrorScene(engine::Scene& scene, const std::string& message);

}  // namespace velmora
