#pragma once
// The ad service in the game scene: the facade, the two network wrappers with their settings, the
// once-a-frame delivery of the networks' notifications, and the screen test advertisements appear on.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

// Call after OnlineDataCore exists: the facade asks it for the provider key when it starts.
void AssembleAds(engine::Scene& scene, engine::GameObject* canvas);

}  // namespace velmora
