#pragma once
// The game scene's edge services: the remote enable switch, the developer console and the feedback
// button in the main menu.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

// Call after AssembleShop (the feedback button goes under the shop button in the main menu) and after the
// wallet exists (a development build's coins go into it).
void AssembleServices(engine::Scene& scene, engine::GameObject* canvas);

}  // namespace velmora
