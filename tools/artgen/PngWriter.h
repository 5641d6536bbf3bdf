#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// Writes straight-alpha RGBA8 pixels as a PNG (RGB when every pixel is opaque). On failure returns
// false and says why in `error`.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace artgen
