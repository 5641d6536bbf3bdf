#pragma once
// The shop screen (race, prison and item tabs) under the menu, its open button in the main menu, and
// the free-race offer over the board.
#include <memory>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

struct Catalogues;

// Call after AssembleHud: the shop hangs under its menu screen. Missing menu objects or shop data are
// logged and leave the scene without the parts that need them.
void AssembleShop(engine::Scene& scene, engine::GameObject* canvas,
                  std::shared_ptr<const Catalogues> catalogues);

}  // namespace velmora
