#pragma once
// Plays clips through the audio backend. Like any engine's source, an inactive or disabled one plays
// nothing.
#include "engine/Component.h"
#include "engine/StringField.h"

namespace engine {

using AudioClip = StringField;  // clips are named; the backend maps names to sounds

class AudioSource : public Component {
 public:
  StringField clip;
  float volume = 1;
  bool loop = false;
  bool mute = false;
  // Exposed mixer parameter (dB) whose level this source follows; empty: none.
  StringField outputParameter;

  void Play();
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);
  void Stop();
  // From Play until Stop, the source being disabled, or the backend reporting the end of the sound.
  bool isPlaying() const { return playing_; }
  void MarkFinished() { playing_ = false; }

 protected:
  void OnDisable() override;

 private:
  bool CanPlay() const;
  bool playing_ = false;
  bool reachedBackend_ = false;  // something reached the backend, so it may hold this source
};

}  // namespace engine
