#pragma once
// A label with the legacy count of available extra bottles, kept current while it shows.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class BottleCounter : public engine::Component {
 public:
  engine::Ref<engine::Text> text;  // scene data

  void SetText();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool subscribed_ = false;
};

}  // namespace velmora
