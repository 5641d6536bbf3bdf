#include "ui/AudioController.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "ui/Constants.h"

namespace velmora {

void AudioController::Awake() {
  instance_ = this;
  // The int flag shares "Sounds" with the sound button's float level; the store keeps one slot per type.
  if (engine::PlayerPrefs::HasKey(Constants::SOUNDS_KEY)) {
    _sounds = engine::PlayerPrefs::GetInt(Constants::SOUNDS_KEY, 1) == 1;
  } else {
    SetSound(true);
  }
  if (engine::PlayerPrefs::HasKey(Constants::VIBRATE_KEY)) {
    _vibro = engine::PlayerPrefs::GetInt(Constants::VIBRATE_KEY, 1) == 1;
  } else {
    SetVibro(true);
  }
}

void AudioController::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void AudioController::PlayWin() {
  // Muting is the mixer's job; the flags are not consulted.
  if (engine::AudioSource* source = _audioSource.Get()) {
    source->PlayOneShot(_winAudioClip);
  } else {
    engine::Debug::LogError("AudioController: _audioSource is not set, win sound not played");
  }
}

void AudioController::SetSound(bool active) {
  _sounds = active;
  engine::PlayerPrefs::SetInt(Constants::SOUNDS_KEY, active ? 1 : 0);
}

void AudioController::SetVibro(bool active) {
  _vibro = active;
  engine::PlayerPrefs::SetInt(Constants::VIBRATE_KEY, active ? 1 : 0);
}

}  // namespace velmora
