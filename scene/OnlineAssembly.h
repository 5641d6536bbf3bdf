#pragma once
// The login form of the first launch and the score table in the menu.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

// Builds under canvas (the game scene's screen canvas) once the menus exist: the form gets a canvas of
// its own above the menus and below the messages, the table a button in the main menu. Call it last,
// so the tutorial's "Education" object, when there is one, is shown after registering.
void AssembleOnline(engine::Scene& scene, engine::GameObject* canvas);

}  // namespace velmora
