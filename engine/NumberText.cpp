#include "engine/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

bool ParseWholeDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  // strtod reads more than from_chars does: leading space, a sign '+', hex digits. Those are refused
  // first; what is left reads the same way in the C locale.
  const char first = text.front();
  if (!(first == '-' || first == '.' || (first >= '0' && first <= '9') || first == 'i' || first == 'I' ||
        first == 'n' || first == 'N'))
    return false;
  const size_t afterSign = first == '-' ? 1 : 0;
  if (afterSign >= text.size()) return false;
  const char second = text[afterSign];
  if (!(second == '.' || (second >= '0' && second <= '9') || second == 'i' || second == 'I' ||
        second == 'n' || second == 'N'))
    return false;
  for (const char c : text)
    if (c == 'x' || c == 'X' || c == 'p' || c == 'P' || c == ' ') return false;
  const std::string copy(text);
  char* stop = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &stop);
  if (stop != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
#else
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  out = value;
  return true;
#endif
}

}  // namespace engine
