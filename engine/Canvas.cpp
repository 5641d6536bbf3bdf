/*
 * Sizes the canvas to the safe area and flattens the scene's canvases into one draw list. Enabled
 * canvases are sorted first, then Collect walks each tree depth first.
 */
#include "engine/Canvas.h"

#include <algorithm>

#include "engine/FoundVector.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace engine {

namespace {

void Collect(const Canvas* canvas, GameObject* object, bool isRoot, List<Canvas::Element>& out) {
  if (object->isDestroyed() || !object->activeSelf()) return;
  if (!isRoot) {
    // A nested canvas draws its own subtree at its own order.
    Canvas* nested = object->GetComponent<Canvas>();
    // An enabled nested canvas has its own entry in the sorted list, so walking on would draw it
    // twice. A disabled one is walked as part of this tree.
    if (nested && nested->enabled()) return;
  }
  out.push_back({canvas, object});
  for (const auto& child : object->children()) Collect(canvas, child.get(), false, out);
}

}  // namespace

Vector2 Canvas::Size() {
  const Rect safe = Screen::safeArea();
  const float w = safe.width, h = safe.height;
  const Vector2 ref = referenceResolution;
  if (w <= 0 || h <= 0) return ref;
  // Compares aspect ratios without dividing. A 1200 by 1600 area against 1080 by 1920 is wider,
  // giving 1440 by 1920.
  if (w * ref.y > h * ref.x) return {ref.y * w / h, ref.y};  // wider than the reference
  return {ref.x, ref.x * h / w};
}

List<Canvas::Element> Canvas::ElementsInDrawOrder(const Scene& scene) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : scene.FindObjectsOfType<Canvas>()) {
    if (c->enabled()) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  List<Element> out;
  for (const Canvas* c : canvases) Collect(c, c->gameObject(), true, out);
  return out;
}

}  // namespace engine
