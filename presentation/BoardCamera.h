#pragma once
// Keeps the board large and in reach: after every layout, restart, added cell or change of the screen's
// size it fits the main camera to
// the board (both columns and every row, with room kept for one extra cell) inside the screen between
// the heads-up band at the top and the button bar at the bottom, a margin from the edges, and it
// stretches each cell's collider over its whole half-row so a tap a little beside a cell still picks it.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"

namespace engine {
class Camera;
class SpriteRenderer;
class GameObject;
}  // namespace engine

namespace velmora {

class BottleFactory;

class BoardCamera final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<BottleFactory> _factory;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<engine::SpriteRenderer> _background;  // stretched over the camera's view
  engine::Vector2 cellSize{5.2f, 17.5f};            // the cell's drawn size in its own units
  engine::Vector2 cellCentre{0, 5.75f};             // the middle of the drawn cell from the cell's origin
  // Screen bands in canvas units, kept clear of the board.
  float hudTop = 240;
  float hudBottom = 370;  // the bottom bar (240) on the banner's strip (130)
  float edgeMargin = 44;
  // World gaps between neighbouring colliders, so no point picks two cells.
  float colliderGap = 0.15f;

  // Fit now, whatever changed; the frame step does it when the board's cells change.
  void Refit();
  // The world rectangle the last fit kept on screen (the board and the room for an extra cell).
  engine::Rect FittedBounds() const { return _bounds; }

 protected:
  void LateUpdate() override;

 private:
  bool BoardChanged() const;

  engine::List<engine::Ref<engine::GameObject>> _fitted;
  int _fittedScreen[2] = {0, 0};
  engine::Rect _bounds{};
};

}  // namespace velmora
