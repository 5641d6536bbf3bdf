#pragma once
// What is left of the first colour source: only the colour of an empty slot is still used.
#include "engine/Math.h"

namespace velmora {

class ColorGeneratorOLD {
 public:
  static engine::Color NullColor() { return engine::Color(0, 0, 0, 0); }
};

}  // namespace velmora
