#pragma once
// A screen-space label drawn in its RectTransform's rect.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// The most of a label's text that any backend lays out in a frame: more than a screen can show, far less
// than would stall one (a name read from a server may be megabytes long).
constexpr size_t kMaxDrawnTextBytes = 2048;

// text, or when it is longer than `limit` bytes, its start cut at a character boundary and ended in "…".
inline std::string CutText(const std::string& text, size_t limit = kMaxDrawnTextBytes) {
  if (text.size() <= limit) return text;
  size_t cut = limit > 3 ? limit - 3 : 0;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6";
}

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
