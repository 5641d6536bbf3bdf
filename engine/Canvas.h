#pragma once
// Root of a screen-space UI tree. The canvas covers 0,0 .. Size() in canvas units (origin bottom-left,
// y up): the reference resolution, widened or heightened to the shape of the screen's safe area, so it
// fills that area at one scale and what is anchored to an edge stays on that edge.
#include "engine/Component.h"
#include "engine/List.h"
#include "engine/Math.h"

namespace engine {

class Scene;

class Canvas : public Component {
 public:
  Canvas() : Component(DrawRole::Canvas) {}
  int sortingOrder = 0;

  static inline Vector2 referenceResolution{1080, 1920};
  // The canvas for the current screen: at least the reference in both directions, grown along the safe
  // area's longer side (a 9:16 screen gets exactly the reference).
  static Vector2 Size();

  // One object of a UI tree, in draw order.
  struct Element {
    const Canvas* canvas = nullptr;
    GameObject* object = nullptr;
  };
  // Objects under the active, enabled canvases of the scene, in draw order: canvases by sortingOrder
  // (ties by creation), then each tree parents before children, siblings in order. Inactive objects and
  // their subtrees are left out; a nested canvas's subtree goes with that canvas.
  static List<Element> ElementsInDrawOrder(const Scene& scene);
};

}  // namespace engine
