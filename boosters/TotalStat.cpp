/*
 * Writes the player's number of passed levels and total steps into two labels, leaving them
 * unchanged when there is no player.
 */
#include "boosters/TotalStat.h"

#include <string>

#include "engine/Text.h"
#include "progression/PlayerStat.h"

namespace velmora {

void TotalStat::Show() {
  PlayerStat* player = PlayerStat::Player();
  if (!player) return;
  if (engine::Text* lvl = _lvl.Get()) lvl->text = std::to_string(player->PassedLVL().size());
  if (engine::Text* steps = _stepSum.Get()) steps->text = std::to_string(player->TotalStepAmount());
}

}  // namespace velmora
