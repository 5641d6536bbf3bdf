/*
 * Waits, frame by frame, for the right level with the splash gone, shows the card once and then
 * disables itself. A tap or the timer, whichever is first, ends in Hide.
 */
#include "ui/HiddenLevelWord.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "progression/PlayerStat.h"
#include "ui/SplashImageControl.h"

namespace velmora {

void HiddenLevelWord::Update() {
  if (showing_) {
    if (engine::Input::GetMouseButtonDown(0)) Hide();
    return;
  }
  const PlayerStat* player = PlayerStat::Player();
  // Passes levels 5, 10, 15 and so on; 0 needs its own test because 0 % 5 is also 0.
  if (!player || player->CurrentLVL() <= 0 || player->CurrentLVL() % 5 != 0) return;
  if (FindObjectOfType<SplashImageControl>()) return;  // not under the splash
  if (engine::PlayerPrefs::HasKey(SHOWN_KEY)) {
    SetEnabled(false);  // said once, on some earlier launch
    return;
  }
  engine::GameObject* card = _card.Get();
  if (!card) return;
  // Stored after the card is known to exist, so a missing card does not use up the one showing.
  engine::PlayerPrefs::SetInt(SHOWN_KEY, 1);
  showing_ = true;
  card->SetActive(true);
  StartRoutine(HideLater());
}

engine::Routine HiddenLevelWord::HideLater() {
  co_await engine::WaitSeconds(SHOW_TIME);
  Hide();
}

void HiddenLevelWord::Hide() {
  showing_ = false;
  // After a tap the timer is still pending and would call Hide again.
  StopAllRoutines();
  if (engine::GameObject* card = _card.Get()) card->SetActive(false);
  SetEnabled(false);
}

}  // namespace velmora
