/*
 * Chooses the clipping mask in one scan that keeps the best candidate so far. Nearness is the
 * number of objects, counted from the root, that both parent chains share; on a full tie the
 * earlier mask stays.
 */
#include "engine/DrawMasks.h"

#include <algorithm>
#include <cstddef>

#include "engine/GameObject.h"

namespace engine {

namespace {

// How many objects, from the root down, the two objects' chains share.
size_t CommonAncestorDepth(const GameObject* a, const GameObject* b) {
  constexpr size_t kMaxDepth = 64;
  const GameObject* ca[kMaxDepth];
  const GameObject* cb[kMaxDepth];
  size_t na = 0, nb = 0;
  for (; a && na < kMaxDepth; a = a->parent()) ca[na++] = a;
  for (; b && nb < kMaxDepth; b = b->parent()) cb[nb++] = b;
  size_t depth = 0;
  while (depth < na && depth < nb && ca[na - 1 - depth] == cb[nb - 1 - depth]) ++depth;
  return depth;
}

}  // namespace

float PixelBox::OverlapArea(const PixelBox& o) const {
  const float w = std::min(x1, o.x1) - std::max(x0, o.x0);
  const float h = std::min(y1, o.y1) - std::max(y0, o.y0);
  // Each side is tested by itself, because sides of -2 and -3, for boxes apart in both directions,
  // would multiply to 6.
  return w > 0 && h > 0 ? w * h : 0;
}

const DrawMask* MaskFor(const std::vector<DrawMask>& masks, const DrawItem& item, const PixelBox& box) {
  const DrawMask* best = nullptr;
  size_t bestDepth = 0;
  float bestArea = 0;
  for (const DrawMask& m : masks) {
    const DrawItem& mi = *m.item;
    // The range leaves out its back order: from 2 to 5, orders 3, 4 and 5 are taken.
    if (mi.maskCustomRange && !(item.order > mi.maskBackOrder && item.order <= mi.maskFrontOrder)) continue;
    const float area = m.box.OverlapArea(box);
    if (area <= 0) continue;
    const size_t depth = CommonAncestorDepth(mi.object, item.object);
    if (!best || depth > bestDepth || (depth == bestDepth && area > bestArea)) {
      best = &m;
      bestDepth = depth;
      bestArea = area;
    }
  }
  return best;
}

}  // namespace engine
