#pragma once
// The parts of the game scene that belong to moves: the closing effect inside every bottle, the undo and
// restart buttons and the wiring of the move engine's events.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

class BottleFactory;
class ElementSwitcher;
class PlayerStat;

// Fills a bottle's (inactive) effect object with the hammering sequence and its placement helper.
void AddFillEffect(engine::Scene& scene, engine::GameObject* vfx);

// The undo and restart buttons under canvas, and the scene's connections of the move engine.
void AssembleMoves(engine::Scene& scene, engine::GameObject* canvas, ElementSwitcher* switcher,
                   BottleFactory* factory, PlayerStat* player);

}  // namespace velmora
