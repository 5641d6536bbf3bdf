#pragma once
// The Hint button in the bottom bar and the component behind it.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

// After the bottom bar's other buttons exist: adds the Hint button between the extra cell and the
// menu, spacing the five evenly.
void AssembleHint(engine::Scene& scene, engine::GameObject* canvas);

}  // namespace velmora
