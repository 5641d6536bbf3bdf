#pragma once
// The level-complete panel. Its prize face runs the prize track (every fifth level offers a gift for a
// rewarded advertisement, the levels between show the way there); its well-done face shows the coin
// reward and moves on to the next level.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "progression/GiftData.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace velmora {

class ExtraRewardControl;
class ItemPrizeWidget;

class NextLVLControll : public engine::Component {
 public:
  static constexpr float SMALL_BUTTON_DELAY = 3.0f;  // game seconds before the gift can be declined

  // Scene data.
  engine::Ref<engine::Button> _nextLVLBTN;
  engine::Ref<engine::Text> rewardAmountText;
  engine::Ref<ExtraRewardControl> _extraReward;
  engine::Ref<engine::GameObject> _panelWellDone;
  engine::Ref<engine::GameObject> _panelPrize;
  engine::Ref<engine::GameObject> _prizeFull;
  engine::Ref<engine::GameObject> _prizePart;
  engine::Ref<engine::GameObject> _nextLvlPrizeButton;
  engine::Ref<engine::GameObject> _nextLvlSmallPrizeButton;
  engine::Ref<engine::GameObject> _adsPrizeButton;
  engine::Ref<engine::Text> _prizePercents;
  engine::Ref<engine::Image> _giftImage;
  engine::Ref<engine::GameObject> _currentPrizePanel;
  engine::Ref<ItemPrizeWidget> _itemPrizeWidget;

  void ShowWellDonePanel();
  void AddReward(int amount);
  // The prize face's advertisement button: the gift comes only once the advertisement was watched.
  void ShowPrizeAds();
  void GetAdsPrize();
  // The next-level button: pays the reward into the wallet and the legacy money, then moves on.
  void NextLVL();

  int TotalMoney() const { return _totalMoney; }
  // The gift pool of this opening.
  const std::vector<GiftData>& Gifts() const { return _gifts; }

 protected:
  void OnEnable() override { ShowPrizePanel(); }
  void OnDisable() override;

 private:
  void ShowPrizePanel();
  bool CheckPrize() const;
  bool SkipPrize();
  void FullGifts();
  void ShowPrizePart();
  int GetCurrentPercents() const;
  engine::Routine ShowPrizeFull();
  int Level() const;
  void ShowReward();

  int32_t _totalMoney = 0;
  std::vector<GiftData> _gifts;
};

}  // namespace velmora
