/*
 * Maps the wallet and the owned races to preference keys and back. The wallet is spread over four
 * integer keys, while the owned races are one JSON string produced and parsed by RacesShopData.
 * Missing keys fall back to defaults, so a first run loads a usable record.
 */
#include "progression/SaveLoadManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace velmora {

void SaveLoadManager::SavePlayerData(const PlayerData& data) {
  engine::PlayerPrefs::Batch batch;  // the wallet's four keys are one record
  engine::PlayerPrefs::SetInt(MONEY_KEY, data.coins);
  engine::PlayerPrefs::SetInt(PRISON_KEY, data.prisons);
  engine::PlayerPrefs::SetInt(SELECTED_RACE_INDEX_KEY, data.selectedRaceIndex);
  // Must agree with LoadPlayerData, which reads 0 as Male and any other number as Female.
  engine::PlayerPrefs::SetInt(SELECTED_RACE_GENDER_KEY, data.selectedGender == PrisonerGender::Male ? 0 : 1);
}

PlayerData SaveLoadManager::LoadPlayerData() const {
  PlayerData data;
  data.coins = engine::PlayerPrefs::GetInt(MONEY_KEY, 0);
  data.prisons = engine::PlayerPrefs::GetInt(PRISON_KEY, PlayerData::DEFAULT_PRISONS_COUNT);
  data.selectedRaceIndex =
      engine::PlayerPrefs::GetInt(SELECTED_RACE_INDEX_KEY, PlayerData::DEFAULT_RACE_INDEX);
  data.selectedGender = engine::PlayerPrefs::GetInt(SELECTED_RACE_GENDER_KEY, 0) != 0 ? PrisonerGender::Female
                                                                                      : PrisonerGender::Male;
  return data;
}

void SaveLoadManager::SaveRaceShopData(const RacesShopData& data) {
  engine::PlayerPrefs::SetString(PURCHASED_RACES_KEY, data.ToJson());
}

RacesShopData SaveLoadManager::LoadRaceShopData() const {
  const std::string text = engine::PlayerPrefs::GetString(PURCHASED_RACES_KEY, "");
  RacesShopData data;
  if (text.empty()) return data;
  std::string error;
  // A failed parse leaves data as constructed, with race 0 only, so the return below serves both
  // outcomes.
  if (!RacesShopData::FromJson(text, data, error)) {
    engine::Debug::LogError(
        std::string("SaveLoadManager: stored \"") + PURCHASED_RACES_KEY + "\" cannot be read (" + error +
        "); only race 0 is owned this run and the stored text " + "is kept until the owned races change");
  }
  return data;
}

}  // namespace velmora
