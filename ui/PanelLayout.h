#pragma once
// Small layout helpers of the level-complete panel, which the assembly cannot settle once: they follow
// what the panel's code shows at run time.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Math.h"
#include "engine/StringField.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace velmora {

// The well-done face keeps its size and its next-level button in one place whether the extra-reward row
// shows or not (a tap aimed at Next never lands on x2); without the row, the title and the reward move
// down into its room.
class WellDoneLayout final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _extraRow;  // shown on some levels only
  struct Placement {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 withRow, withoutRow;  // anchored positions
  };
  engine::List<Placement> placements;
  float heightWithRow = 1000, heightWithoutRow = 1000;

 protected:
  void LateUpdate() override;

 private:
  int laidOut_ = -1;  // -1 not yet, 0 without the row, 1 with it
};

// The place of a button that shows after a wait ("No, thanks" on the gift face): while the face is up
// and the button is not yet, a greyed placeholder in its rect counts the seconds down.
class RevealCountdown final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _face;         // the face the button belongs to
  engine::Ref<engine::GameObject> _button;       // shown by the panel's code after delay
  engine::Ref<engine::GameObject> _placeholder;  // in the button's rect
  engine::Ref<engine::Text> _label;
  engine::StringField caption;  // "No, thanks"
  float delay = 3;

  static std::string Words(const std::string& caption, float remaining);

 protected:
  void LateUpdate() override;

 private:
  bool waiting_ = false;
  float since_ = 0;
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
