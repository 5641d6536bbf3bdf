#include "engine/AudioSource.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/IAudioBackend.h"

namespace engine {

bool AudioSource::CanPlay() const {
  return isActiveAndEnabled() && !gameObject()->isDestroyed();
}

void AudioSource::Play() {
  if (!CanPlay() || clip.empty()) return;
  playing_ = true;
  IAudioBackend* backend = Audio::Backend();
  if (!backend) return;
  reachedBackend_ = true;
  backend->PlayClip(clip, mute ? 0.0f : volume, false, loop, this);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!CanPlay() || clipName.empty()) return;
  playing_ = true;
  IAudioBackend* backend = Audio::Backend();
  if (!backend) return;
  reachedBackend_ = true;
  backend->PlayClip(clipName, mute ? 0.0f : volume * volumeScale, true, false, this);
}

void AudioSource::Stop() {
  playing_ = false;
  if (!reachedBackend_) return;
  reachedBackend_ = false;
  if (IAudioBackend* backend = Audio::Backend()) backend->StopSource(this);
}

// A disabled source falls silent, and the backend must not keep a pointer to a source about to go.
void AudioSource::OnDisable() {
  Stop();
}

}  // namespace engine
