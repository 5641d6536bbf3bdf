#pragma once
// The sound button: mutes and unmutes the game's mixer; the level persists as the float "Sounds".
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"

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
  engine::StringField onSprite;
  engine::StringField offSprite;

  void SetVolume();

 protected:
  void Start() override;

 private:
  void Show(bool soundOn);
};

}  // namespace velmora
