#pragma once
// Whole-text number reading with std::from_chars's rules (no leading space or '+', no hex, C locale),
// also where the standard library has no floating-point from_chars (the browser toolchain's libc++).
#include <string_view>

namespace engine {

// True when all of `text` is one decimal floating-point number in from_chars's general format
// ("inf" and "nan" included); an out-of-range value is refused.
bool ParseWholeDouble(std::string_view text, double& out);

}  // namespace engine
