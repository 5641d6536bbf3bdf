#pragma once
// A world-space mask for sprites whose maskInteraction asks for one. With a custom range it only affects
// sprites whose sortingOrder lies in (backSortingOrder, frontSortingOrder].
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SpriteName.h"
#include "engine/StringField.h"

namespace engine {

class SpriteMask : public Component {
 public:
  SpriteMask() : Component(DrawRole::Mask) {}
  StringField sprite;
  Vector2 size{1, 1};
  bool isCustomRangeActive = false;
  int frontSortingOrder = 0;
  int backSortingOrder = 0;

  // Whether a sprite drawn at this order is affected by the mask.
  bool Affects(int sortingOrder) const;

  // The interned form of `sprite`, kept for the draw list.
  mutable SpriteName drawName_;
};

}  // namespace engine
