#pragma once
// The tutorial of the game scene: the step list with its pointers over level 1's cells, the shop
// tutorial of level 7 and the text tutorial's hints, with the scene events that move them on.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

class ElementSwitcher;

// Call after AssembleShop: the tutorials open the shop screen.
void AssembleTutorial(engine::Scene& scene, engine::GameObject* canvas, ElementSwitcher* switcher);

}  // namespace velmora
