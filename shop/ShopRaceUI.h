#pragma once
// The race tab: pages through the races, buys an unowned one with coins and selects an owned one in
// the gender on show.
#include "shop/RaceCardUI.h"

namespace velmora {

class ShopRaceUI : public RaceCardUI {
 public:
  void NextRace();
  void PrewRace();
  void PurchaseRace();

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void ShowPurchaseInfo();
};

// The one-time offer on the free-race level: pages through the races not owned and gives one away.
class FreeRaceUI : public RaceCardUI {
 public:
  static constexpr int FREE_RACE_LEVEL = 2;

  // Scene data: the offer panel.
  engine::Ref<engine::GameObject> _selectFreeRace;

  void NextRace();
  void PrewRace();
  void PurchaseRace();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  // A level set up while the offer is up (from the console, say) that is not the free-race level.
  void OnLevelSetUp();
  // Steps by delta until a race not owned is on show; hides the offer when every race is owned.
  void Search(int delta);
  void Hide();
};

}  // namespace velmora
