#pragma once
// What a backend does with sound. The volume given already includes the source's volume, scale and mute.
#include <string>

namespace engine {

class AudioSource;

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual void PlayClip(const std::string& clip, float volume, bool oneShot, bool loop,
                        const AudioSource* source) = 0;
  virtual void StopSource(const AudioSource* source) = 0;
};

}  // namespace engine

#include "engine/Audio.h"
