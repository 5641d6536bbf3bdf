#pragma once

#include <string>

#include "Canvas.h"

namespace artgen {

constexpr int kIconSize = 256;

// White glyph with a soft shadow, so buttons colour the background behind it. The coin is the one
// icon in full colour. Returns false for a name that has no glyph.
bool DrawIcon(Canvas& c, const std::string& name);
// Names of every icon, without the "icon_" prefix.
const char* const* IconNames(int& count);

}  // namespace artgen
