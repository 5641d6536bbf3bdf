#pragma once
// A screen-space label drawn in its RectTransform's rect.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  Text() : Component(DrawRole::Text) {}
  std::string text;
  int fontSize = 48;
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::Center;
  bool raycastTarget = false;
};

}  // namespace engine
