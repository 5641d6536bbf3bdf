#pragma once
namespace engine {
class GameObject;
}

namespace velmora {

// The save-problem notice over the HUD (objects "SaveWarning", "SaveWarning.Text").
void AssembleSaveWarning(engine::GameObject* canvas);

}  // namespace velmora
