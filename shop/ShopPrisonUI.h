#pragma once
// The prison tab: pages through the prison offers and sells spare prisons for coins or for a watched
// advertisement.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Shared.h"

namespace engine {
class Text;
}

namespace velmora {

class ShopPurchaseGroupUI;
struct PrisonItem;
struct PrisonItemDatabase;

class ShopPrisonUI : public engine::Component {
 public:
  // Scene data.
  engine::Shared<const PrisonItemDatabase> _itemsDB;
  engine::Ref<engine::Text> _itemDescription;
  engine::Ref<ShopPurchaseGroupUI> _purchaseGroup;

  void PurchaseItem();
  int ItemIndex() const { return _itemIndex; }

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  const PrisonItem* Item() const;
  void NextItem();
  void PrewItem();
  void ShowDescription();
  void ShowPurchaseMode();

  int _itemIndex = 0;
};

}  // namespace velmora
