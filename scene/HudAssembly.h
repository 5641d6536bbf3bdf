#pragma once
// The screen interface of the game scene: the heads-up display, the menus with the level list, the
// level-complete panel, the message panel and the splash, with their scene connections.
//
// Canvas units are 1080 x 1920, origin bottom-left. The bottom bar keeps four round-button places at
// 0.15, 0.38, 0.62 and 0.85 of the width: undo, extra cell, menu, restart.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

class BottleController;
class ElementSwitcher;
class PlayerStat;

// Builds under canvas (the game scene's screen canvas). Overlays get canvases of their own so they stay
// above whatever else the canvas holds. Call it after the move buttons exist: it adds its step refresh
// after the move engine's step count.
void AssembleHud(engine::Scene& scene, engine::GameObject* canvas, BottleController* controller,
                 ElementSwitcher* switcher, PlayerStat* player);

// Once every screen of the menu exists (level list, shop, score table): the back key steps out of each,
// and the menu always opens on its own face.
void AssembleMenuScreens(engine::Scene& scene);

// The level list's entry: a numbered button with its passed mark, named and placed by its position
// among the live entries under parent.
engine::GameObject* MakeLevelListEntry(engine::GameObject* parent);

}  // namespace velmora
