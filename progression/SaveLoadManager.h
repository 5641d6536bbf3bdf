#pragma once
// Reads and writes the wallet records in the preferences store.
#include "core/PrefKeys.h"
#include "engine/Component.h"
#include "progression/PlayerData.h"
#include "progression/RacesShopData.h"

namespace velmora {

class SaveLoadManager : public engine::Component {
 public:
  static constexpr const char* MONEY_KEY = prefkeys::MONEY;
  static constexpr const char* PRISON_KEY = prefkeys::PRISONS;
  static constexpr const char* SELECTED_RACE_INDEX_KEY = prefkeys::SELECTED_RACE_INDEX;
  static constexpr const char* SELECTED_RACE_GENDER_KEY = prefkeys::SELECTED_RACE_GENDER;
  static constexpr const char* PURCHASED_RACES_KEY = prefkeys::PURCHASED_RACES;

  void SavePlayerData(const PlayerData& data);
  PlayerData LoadPlayerData() const;
  void SaveRaceShopData(const RacesShopData& data);
  // Absent, empty or unreadable text gives a new record (race 0 only); unreadable text is logged and
  // left in the store, so nothing is lost until the owned races actually change.
  RacesShopData LoadRaceShopData() const;
};

}  // namespace velmora
