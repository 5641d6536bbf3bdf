#include "progression/Rewarder.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Saturate.h"
#include "progression/PlayerStat.h"

namespace velmora {

void Rewarder::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

int Rewarder::ColculateReward() const {
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("Rewarder: there is no PlayerStat in the scene");
    return 0;
  }
  const int level = player->CurrentLVL();
  const engine::List<int>& passed = player->PassedLVL();
  // The level being completed is not in the passed list yet, so this tells a replay from a first win.
  if (std::find(passed.begin(), passed.end(), level) != passed.end()) return DEFAULT_REWARD;
  const int place = engine::PositiveMod(level, 5);  // no negative reward for a level below 1
  return place == 0 ? 50 : place * 10;
}

}  // namespace velmora
