#pragma once
// What the race tab and the free-race offer share: the race catalogue, the race card, the paging
// row, the race and gender on show, and the card that follows the gender toggles.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Shared.h"
#include "shop/PrisonerInfoUI.h"

namespace velmora {

class ShopPurchaseGroupUI;
struct PrisonerShopDatabase;
struct Prisoner;
class GameDataManager;

class RaceCardUI : public engine::Component {
 public:
  static constexpr const char* SELECT_ITEM_TEXT = "SELECT";

  // Scene data.
  engine::Shared<const PrisonerShopDatabase> _prisonersDB;
  engine::Ref<PrisonerInfoUI> _raceShopInfo;
  engine::Ref<ShopPurchaseGroupUI> _purchaseGroup;

  int RaceIndex() const { return _raceIndex; }
  PrisonerGender Gender() const { return _gender; }

 protected:
  int Count() const;
  const Prisoner* Race() const;
  // Makes the gender event if needed and (re)connects it to the gender and the preview.
  void WireGenderEvent();
  void LoadRaceInfo();
  void StepIndex(int delta);  // wraps around the catalogue
  static GameDataManager* Wallet(const char* who);

  int _raceIndex = 0;
  engine::Shared<GenderChangeEvent> _genderSwitchEvent;
  PrisonerGender _gender = PrisonerGender::Male;

 private:
  void SetGender(PrisonerGender gender) { _gender = gender; }
  void ShowPreview(PrisonerGender gender);
};

}  // namespace velmora
