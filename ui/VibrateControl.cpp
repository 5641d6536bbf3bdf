/*
 * Flips a saved switch and sets the icon to match, reading the saved value afresh on each press.
 */
#include "ui/VibrateControl.h"

#include <string>

#include "engine/Image.h"
#include "engine/Prefs.h"
#include "ui/Constants.h"

namespace velmora {

void VibrateControl::Start() {
  // Stores a missing switch as on; the fallback of 0 below would otherwise show it as off.
  if (!engine::PlayerPrefs::HasKey(Constants::VIBRATE_KEY))
    engine::PlayerPrefs::SetInt(Constants::VIBRATE_KEY, 1);
  Show(engine::PlayerPrefs::GetInt(Constants::VIBRATE_KEY, 0) == 1);
}

void VibrateControl::ToggleVibrate() {
  const bool on = engine::PlayerPrefs::GetInt(Constants::VIBRATE_KEY, 0) == 1;
  engine::PlayerPrefs::SetInt(Constants::VIBRATE_KEY, on ? 0 : 1);
  Show(!on);
}

void VibrateControl::Show(bool on) {
  if (engine::Image* i = image.Get()) i->sprite = on ? onSprite : offSprite;
}

}  // namespace velmora
