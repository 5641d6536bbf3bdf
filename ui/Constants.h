#pragma once
// Preference keys and mixer levels shared by the sound and vibration switches, and the feedback mail's
// subject. The feedback address is a setting (engine/Settings.h), not a constant.
#include "core/PrefKeys.h"

namespace velmora::Constants {

inline constexpr const char* SOUNDS_KEY = prefkeys::SOUNDS;
inline constexpr const char* VIBRATE_KEY = prefkeys::VIBRATE;
inline constexpr const char* MIXER_SOUNDS_PARAMETER = "Sounds";
inline constexpr float SOUND_ON_LEVEL = 0.0f;
inline constexpr float SOUND_OFF_LEVEL = -80.0f;
inline constexpr const char* FEEDBACK_MAIL_SUBJECT = "Velmora";

}  // namespace velmora::Constants
