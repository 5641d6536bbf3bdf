#pragma once
// The step count of the current attempt, on the heads-up display.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class stepCounterUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Text> _text;

  // The scene calls it after every move and every level set-up.
  void UpdateCounter();

 protected:
  void Start() override { UpdateCounter(); }
};

}  // namespace velmora
