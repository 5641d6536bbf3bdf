/*
 * Turns the player's selected race and gender into pointers to art. Both getters pass their
 * catalogue's size through RaceToDraw, which reads the selection from GameDataManager and returns
 * an index that is in range, or -1 when there is nothing to draw. The selection is read again on
 * each call, so a caller repaints by asking again.
 */
#include "presentation/GameAssetsManager.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "presentation/PrisonModelDatabase.h"
#include "presentation/PrisonerModelDatabase.h"
#include "presentation/PrisonerShopDatabase.h"
#include "progression/GameDataManager.h"

namespace velmora {

void GameAssetsManager::Awake() {
  if (!instance_) instance_ = this;
}

void GameAssetsManager::OnDestroy() {
  // Only the registered instance clears the pointer, so destroying a second manager leaves the
  // first one reachable.
  if (instance_ == this) instance_ = nullptr;
}

int GameAssetsManager::RaceToDraw(int count, const char* catalogue) const {
  auto report = [this](const std::string& text) {
    if (std::find(_reported.begin(), _reported.end(), text) != _reported.end()) return;
    _reported.push_back(text);
    engine::Debug::LogError("GameAssetsManager: " + text);
  };
  // Checked first, because the fallbacks below return 0, which is a valid index only when there is
  // at least one race.
  if (count <= 0) {
    report(std::string(catalogue) + " is not set or holds no races");
    return -1;
  }
  GameDataManager* wallet = GameDataManager::Instance();
  if (!wallet) {
    report("no GameDataManager in the scene; drawing race 0");
    return 0;
  }
  const int race = wallet->GetSelectedRaceIndex();
  if (race < 0 || race >= count) {
    report("the selected race " + std::to_string(race) + " is not in " + catalogue + " (" +
           std::to_string(count) + " races); drawing race 0");
    return 0;
  }
  return race;
}

const PrisonerGenderModel* GameAssetsManager::GetPrisonerModel() const {
  const int race = RaceToDraw(_prisoners ? _prisoners->Count() : 0, "_prisoners");
  // An unset catalogue counts as 0 races and gives -1, so this test also guards the pointer.
  const PrisonerModel* model = race < 0 ? nullptr : _prisoners->GetModel(race);
  if (!model) return nullptr;
  GameDataManager* wallet = GameDataManager::Instance();
  // Without a wallet the male look is drawn.
  const bool female = wallet && wallet->GetSelectedGender() == PrisonerGender::Female;
  return female ? &model->femaleModel : &model->maleModel;
}

const PrisonModel* GameAssetsManager::GetPrisonModel() const {
  const int race = RaceToDraw(_prisons ? _prisons->Count() : 0, "_prisons");
  return race < 0 ? nullptr : _prisons->GetModel(race);
}

}  // namespace velmora
