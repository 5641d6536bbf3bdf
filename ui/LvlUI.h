#pragma once
// The level number of the heads-up display.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class LvlUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Text> text;

  // The scene calls it after every level set-up.
  void setLVLText();

 protected:
  void Start() override { setLVLText(); }
};

}  // namespace velmora
