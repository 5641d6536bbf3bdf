#pragma once
// A screen-space label drawn in its RectTransform's rect.
#include <cstddef>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/StringField.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// The most of a label's text that any backend lays out in a frame: more than a screen can show, far less
// than would stall one (a name read from a server may be megabytes long).
constexpr size_t kMaxDrawnTextBytes = 2048;

// text, or when it is longer than `limit` bytes, its start cut at a character boundary and ended in "…".
std::string CutText(const std::string& text, size_t limit = kMaxDrawnTextBytes);

class Text : public Component {
 public:
  Text() : Component(DrawRole::Text) {}
  StringField text;
  int fontSize = 48;
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::Center;
  bool raycastTarget = false;
};

}  // namespace engine
