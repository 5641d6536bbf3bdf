#pragma once
// The vibration button; the switch persists as the int "vibrate" (1 on, anything else off).
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"

namespace engine {
class Image;
}

namespace velmora {

class VibrateControl : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Image> image;
  engine::StringField onSprite;
  engine::StringField offSprite;

  void ToggleVibrate();

 protected:
  void Start() override;

 private:
  void Show(bool on);
};

}  // namespace velmora
