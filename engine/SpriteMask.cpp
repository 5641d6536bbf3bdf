/*
 * Decides whether a mask reaches a sorting order; equal custom bounds admit none.
 */
#include "engine/SpriteMask.h"

namespace engine {

bool SpriteMask::Affects(int sortingOrder) const {
  if (!isCustomRangeActive) return true;
  return sortingOrder > backSortingOrder && sortingOrder <= frontSortingOrder;
}

}  // namespace engine
