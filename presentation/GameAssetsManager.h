#pragma once
// Hands out the art of the selected race and gender, the race catalogue and the coin picture.
#include "engine/Component.h"
#include "engine/List.h"
#include "engine/Shared.h"
#include "engine/StringField.h"

namespace velmora {

struct PrisonModel;
struct PrisonModelDatabase;
struct PrisonerGenderModel;
struct PrisonerModelDatabase;
struct PrisonerShopDatabase;

class GameAssetsManager : public engine::Component {
 public:
  static GameAssetsManager* Instance() { return instance_; }

  // Catalogues and the coin picture, set by the scene. One race index addresses all three catalogues.
  // Each kept alive by the shared pointer it is assigned from.
  engine::Shared<const PrisonerModelDatabase> _prisoners;
  engine::Shared<const PrisonModelDatabase> _prisons;
  engine::Shared<const PrisonerShopDatabase> _prisonerShop;
  engine::StringField _coinSprite;

  // The look of the selected race and gender. A selected race outside the catalogue is logged and
  // drawn as race 0; null (logged) only when the catalogue has no races at all.
  const PrisonerGenderModel* GetPrisonerModel() const;
  // The prison of the selected race, whatever the gender; the same fallback as above.
  const PrisonModel* GetPrisonModel() const;
  const PrisonerShopDatabase* GetPrisonerShop() const { return _prisonerShop.get(); }
  const std::string& GetCoinImage() const { return _coinSprite.str(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The race to draw: the selected one when the catalogue of `count` entries has it, else 0.
  int RaceToDraw(int count, const char* catalogue) const;

  static inline GameAssetsManager* instance_ = nullptr;
  // Each distinct fault is logged once, not on every repaint.
  mutable engine::List<engine::StringField> _reported;
};

}  // namespace velmora
