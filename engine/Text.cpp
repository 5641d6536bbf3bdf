/*
 * Shortens by bytes, reserving three for the ellipsis; a limit under 3 still yields the whole
 * ellipsis.
 */
#include "engine/Text.h"

#include <string>

namespace engine {

std::string CutText(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t cut = limit > 3 ? limit - 3 : 0;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6";
}

}  // namespace engine
