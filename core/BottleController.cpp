/*
 * Keeps the list of completed bottles and, when its size equals _bottleAmount, plays the win sound
 * and raises _onAllFilled. Only setFull runs that check; setEmpty just takes a bottle out.
 */
#include "core/BottleController.h"

#include <algorithm>

#include "core/Bottle.h"
#include "engine/Log.h"
#include "progression/PlayerStat.h"
#include "ui/AudioController.h"

namespace velmora {

void BottleController::setFull(Bottle* filledBottle) {
  engine::Ref<Bottle> bottle(filledBottle);
  if (!bottle) return;  // a cell of a board that is going never counts on the next one
  filledBottles.push_back(bottle);
  isAllFilled();
}

void BottleController::isAllFilled() {
  if (static_cast<int>(filledBottles.size()) != _bottleAmount) {
    engine::Debug::Log("Не все заполнены");
    return;
  }
  if (AudioController* audio = AudioController::I()) audio->PlayWin();
  _onAllFilled.Invoke();
}

// Bottle::checkFull reports every incomplete check, so a bottle that is not in the list is normal
// here and changes nothing.
void BottleController::setEmpty(Bottle* emptyBottle) {
  auto it = std::find(filledBottles.begin(), filledBottles.end(), engine::Ref<Bottle>(emptyBottle));
  if (it != filledBottles.end()) filledBottles.erase(it);
}

void BottleController::Restart() {
  filledBottles.clear();
  if (PlayerStat* player = PlayerStat::Player()) player->Restart();
}

}  // namespace velmora
