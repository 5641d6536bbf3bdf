#pragma once
// Opens and closes the shop screen and shows the content of each tab while its toggle is on. The
// tabs are made exclusive by grouping their toggles in the scene, not here.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class Toggle;
}  // namespace engine

namespace velmora {

class ShopUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> _shopUI;
  engine::Ref<engine::Button> _openShopButton;
  engine::Ref<engine::Button> _closeShopButton;
  engine::Ref<engine::Toggle> _raceToggle;
  engine::Ref<engine::Toggle> _prisonToggle;
  engine::Ref<engine::GameObject> _raceShopContent;
  engine::Ref<engine::GameObject> _prisonShopContent;

  void OpenShop();
  void CloseShop();

 protected:
  void Start() override;

 private:
  void ShowRaceContent(bool on);
  void ShowPrisonContent(bool on);
};

// Closes the shop screen and the menu screen together.
class CloseShopFix : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> _shopUI;
  engine::Ref<engine::GameObject> _menuUI;

  void Close();

 protected:
  void Start() override;
};

}  // namespace velmora
