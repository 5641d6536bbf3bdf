#pragma once
// The scene's sound owner: plays the win sound and keeps the sound and vibration flags.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"

namespace engine {
class AudioSource;
}

namespace velmora {

class AudioController : public engine::Component {
 public:
  static AudioController* I() { return instance_; }

  // Scene data.
  engine::StringField _winAudioClip;  // a clip's name
  engine::Ref<engine::AudioSource> _audioSource;

  void PlayWin();
  bool IsSoundOn() const { return _sounds; }
  void SetSound(bool active);
  bool IsVibroOn() const { return _vibro; }
  void SetVibro(bool active);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline AudioController* instance_ = nullptr;
  bool _sounds = true;
  bool _vibro = true;
};

}  // namespace velmora
