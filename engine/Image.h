#pragma once
// A screen-space picture filling its RectTransform's rect.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SpriteName.h"
#include "engine/StringField.h"

namespace engine {

enum class ImageFillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  Image() : Component(DrawRole::Image) {}
  StringField sprite;
  Color color{1, 1, 1, 1};
  float fillAmount = 1;
  ImageFillMethod fillMethod = ImageFillMethod::None;
  bool raycastTarget = true;

  // The interned form of `sprite`, kept for the draw list.
  mutable SpriteName drawName_;
};

}  // namespace engine
