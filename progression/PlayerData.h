#pragma once
// The wallet as it is stored: coins, spare prisons and the selected race and gender.
#include "progression/PrisonerGender.h"

namespace velmora {

struct PlayerData {
  static constexpr int DEFAULT_PRISONS_COUNT = 0;
  static constexpr int DEFAULT_RACE_INDEX = 0;

  int coins = 0;
  int prisons = DEFAULT_PRISONS_COUNT;
  int selectedRaceIndex = DEFAULT_RACE_INDEX;
  PrisonerGender selectedGender = PrisonerGender::Male;
};

}  // namespace velmora
