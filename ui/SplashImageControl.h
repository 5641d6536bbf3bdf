#pragma once
// The launch picture: held for two real seconds, then faded out and destroyed.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Image;
}

namespace velmora {

class SplashImageControl : public engine::Component {
 public:
  static constexpr float HOLD_SECONDS = 2.0f;

  // Scene data.
  engine::Ref<engine::Image> splashImage;
  float _moveTime = 2.0f;  // game seconds of the fade

 protected:
  void Start() override;

 private:
  engine::Routine Fade();
};

}  // namespace velmora
