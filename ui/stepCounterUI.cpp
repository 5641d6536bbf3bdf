/*
 * Writes the player's step count for the current level into a label on request; nothing polls, so
 * the old number stays until UpdateCounter runs again.
 */
#include "ui/stepCounterUI.h"

#include <string>

#include "engine/Log.h"
#include "engine/Text.h"
#include "progression/PlayerStat.h"

namespace velmora {

void stepCounterUI::UpdateCounter() {
  engine::Text* label = _text.Get();
  if (!label) {
    engine::Debug::LogError("stepCounterUI: the step label (_text) is not set");
    return;
  }
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("stepCounterUI: there is no PlayerStat in the scene");
    return;
  }
  label->text = std::to_string(player->StepsOnCurrentLVL());
}

}  // namespace velmora
