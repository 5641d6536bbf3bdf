/*
 * Listens for bottle changes on the player while enabled and rewrites the label from the player's
 * current count.
 */
#include "boosters/BottleCounter.h"

#include <string>

#include "engine/Text.h"
#include "progression/PlayerStat.h"

namespace velmora {

void BottleCounter::OnEnable() {
  if (PlayerStat* player = PlayerStat::Player()) {
    player->SubscribeToBottleAdd(engine::Action<>::Bind<&BottleCounter::SetText>(this));
    subscribed_ = true;
  }
  // Catches up with changes made while the label was disabled and no listener was attached.
  SetText();
}

void BottleCounter::OnDisable() {
  if (!subscribed_) return;
  if (PlayerStat* player = PlayerStat::Player()) {
    player->UnsubscribeToBottleAdd(engine::Action<>::Bind<&BottleCounter::SetText>(this));
  }
  subscribed_ = false;
}

void BottleCounter::SetText() {
  PlayerStat* player = PlayerStat::Player();
  if (engine::Text* label = text.Get(); label && player) label->text = std::to_string(player->BottleAmount());
}

}  // namespace velmora
