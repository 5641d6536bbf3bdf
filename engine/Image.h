#pragma once
// A screen-space picture filling its RectTransform's rect.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class ImageFillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  std::string sprite;
  Color color{1, 1, 1, 1};
  float fillAmount = 1;
  ImageFillMethod fillMethod = ImageFillMethod::None;
  bool raycastTarget = true;
};

}  // namespace engine
