/*
 * Switches one mixer parameter between two levels and keeps the saved level and the icon in step
 * with it. Start carries the saved level into the mixer; from then on SetVolume decides by what
 * the mixer reports, not by the saved value.
 */
#include "ui/SundDisabler.h"

#include <string>

#include "engine/AudioMixer.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "ui/Constants.h"

namespace velmora {

void SundDisabler::Start() {
  // Reads only the float slot of "Sounds"; the audio controller's int flag lives beside it.
  const float level = engine::PlayerPrefs::GetFloat(Constants::SOUNDS_KEY, Constants::SOUND_ON_LEVEL);
  if (audioMixer) {
    audioMixer->SetFloat(Constants::MIXER_SOUNDS_PARAMETER, level);
  } else {
    engine::Debug::LogError("SundDisabler: audioMixer is not set");
  }
  Show(level == Constants::SOUND_ON_LEVEL);
}

void SundDisabler::SetVolume() {
  if (!audioMixer) {
    engine::Debug::LogError("SundDisabler: audioMixer is not set");
    return;
  }
  float current = Constants::SOUND_ON_LEVEL;
  audioMixer->GetFloat(Constants::MIXER_SOUNDS_PARAMETER, current);
  // Anything other than exactly the on level counts as muted, so a press from a level in between
  // turns the sound on.
  const bool wasMuted = current != Constants::SOUND_ON_LEVEL;
  const float level = wasMuted ? Constants::SOUND_ON_LEVEL : Constants::SOUND_OFF_LEVEL;
  audioMixer->SetFloat(Constants::MIXER_SOUNDS_PARAMETER, level);
  engine::PlayerPrefs::SetFloat(Constants::SOUNDS_KEY, level);
  Show(wasMuted);
}

void SundDisabler::Show(bool soundOn) {
  if (engine::Image* i = image.Get()) i->sprite = soundOn ? onSprite : offSprite;
}

}  // namespace velmora
