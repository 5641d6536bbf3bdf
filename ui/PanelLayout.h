#pragma once
// Small layout helpers of the level-complete panel, which the assembly cannot settle once: they follow
// what the panel's code shows at run time.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

namespace velmora {

// The well-done face is as tall as what it shows: without the extra-reward row it closes up, so no empty
// band sits between the reward and the next-level button.
class WellDoneLayout final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _extraRow;  // shown on some levels only
  struct Placement {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 withRow, withoutRow;  // anchored positions
  };
  std::vector<Placement> placements;
  float heightWithRow = 1000, heightWithoutRow = 720;

 protected:
  void LateUpdate() override;

 private:
  int laidOut_ = -1;  // -1 not yet, 0 without the row, 1 with it
};

// A bar that shows the same share as another image's fill (the gift's), read at a glance.
class FillMirror final : public engine::Component {
 public:
  engine::Ref<engine::Image> _source;
  engine::Ref<engine::Image> _target;
  float scale = 1;  // target fill = source fill x scale, at most 1

 protected:
  void LateUpdate() override;
};

}  // namespace velmora
