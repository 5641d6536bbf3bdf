/*
 * Copies the player's current level number into the label, at start and on each later call; if the
 * label or the player is missing, the old text stays.
 */
#include "ui/LvlUI.h"

#include <string>

#include "engine/Log.h"
#include "engine/Text.h"
#include "progression/PlayerStat.h"

namespace velmora {

void LvlUI::setLVLText() {
  engine::Text* label = text.Get();
  if (!label) {
    engine::Debug::LogError("LvlUI: the level label (text) is not set");
    return;
  }
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("LvlUI: there is no PlayerStat in the scene");
    return;
  }
  label->text = std::to_string(player->CurrentLVL());
}

}  // namespace velmora
