#pragma once
// The sound button: mutes and unmutes the game's mixer; the level persists as the float "Sounds".
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class AudioMixer;
class Image;
}  // namespace engine

namespace velmora {

class SundDisabler : public engine::Component {
 public:
  // Scene data.
  engine::AudioMixer* audioMixer = nullptr;
  engine::Ref<engine::Image> image;
  std::string onSprite;
  std::string offSprite;

  void SetVolume();

 protected:
  void Start() override;

 private:
  void Show(bool soundOn);
};

}  // namespace velmora
