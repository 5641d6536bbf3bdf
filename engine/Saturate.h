#pragma once

#include <climits>
#include <cstdint>

namespace engine {

// Counters read from the store may hold any int. Arithmetic on them goes through these, so a stored
// extreme stays at the end of the range instead of wrapping round to the other end.

constexpr int ClampToInt(int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

constexpr int SaturatingAdd(int a, int64_t b) {
  // |b| of any int64 would overflow the sum itself; a change beyond the int range saturates anyway.
  if (b > static_cast<int64_t>(UINT32_MAX)) b = UINT32_MAX;
  if (b < -static_cast<int64_t>(UINT32_MAX)) b = -static_cast<int64_t>(UINT32_MAX);
  return ClampToInt(static_cast<int64_t>(a) + b);
}

// The mathematical remainder, from 0 to divisor − 1 also for negative values (divisor > 0).
constexpr int PositiveMod(int value, int divisor) {
  const int r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace engine
