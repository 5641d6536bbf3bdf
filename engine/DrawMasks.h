#pragma once
// Which sprite mask clips a draw item: shared by the backends that draw the draw list.
#include <vector>

#include "engine/DrawList.h"

namespace engine {

struct PixelBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, y down
  bool Overlaps(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  float OverlapArea(const PixelBox& o) const;
};

struct DrawMask {
  const DrawItem* item;
  PixelBox box;
};

// Among the masks that overlap the item's box (and, for a mask with its own order range, take the
// item's order), the one nearest the item in the scene tree, then the one it overlaps most; null if none.
const DrawMask* MaskFor(const std::vector<DrawMask>& masks, const DrawItem& item, const PixelBox& box);

}  // namespace engine
