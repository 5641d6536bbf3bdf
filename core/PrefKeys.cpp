/*
 * Builds per-level keys by appending the decimal level number to a fixed prefix: level 12 gives
 * pasedLVL12.
 */
#include "core/PrefKeys.h"

#include <string>

namespace velmora::prefkeys {

std::string PassedLevel(int level) {
  return PASSED_LEVEL_PREFIX + std::to_string(level);
}
std::string StepsOnLevel(int level) {
  return STEPS_ON_LEVEL_PREFIX + std::to_string(level);
}
std::string BottleAddedOnLevel(int level) {
  return BOTTLE_ADDED_PREFIX + std::to_string(level);
}

}  // namespace velmora::prefkeys
