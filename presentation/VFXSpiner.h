#pragma once
// Places the closing effect of a left-hand cell.
#include "engine/Component.h"

namespace velmora {

class VFXSpiner : public engine::Component {
 public:
  void SetLeftVFX();
};

}  // namespace velmora
