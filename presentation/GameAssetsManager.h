#pragma once
// Hands out the art of the selected race and gender, the race catalogue and the coin picture.
#include <memory>
#include <set>
#include <string>

#include "engine/Component.h"
#include "presentation/PrisonModelDatabase.h"
#include "presentation/PrisonerModelDatabase.h"
#include "presentation/PrisonerShopDatabase.h"

namespace velmora {

class GameAssetsManager : public engine::Component {
 public:
  static GameAssetsManager* Instance() { return instance_; }

  // Catalogues and the coin picture, set by the scene. One race index addresses all three catalogues.
  std::shared_ptr<const PrisonerModelDatabase> _prisoners;
  std::shared_ptr<const PrisonModelDatabase> _prisons;
  std::shared_ptr<const PrisonerShopDatabase> _prisonerShop;
  std::string _coinSprite;

  // The look of the selected race and gender. A selected race outside the catalogue is logged and
  // drawn as race 0; null (logged) only when the catalogue has no races at all.
  const PrisonerGenderModel* GetPrisonerModel() const;
  // The prison of the selected race, whatever the gender; the same fallback as above.
  const PrisonModel* GetPrisonModel() const;
  const PrisonerShopDatabase* GetPrisonerShop() const { return _prisonerShop.get(); }
  const std::string& GetCoinImage() const { return _coinSprite; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The race to draw: the selected one when the catalogue of `count` entries has it, else 0.
  int RaceToDraw(int count, const char* catalogue) const;

  static inline GameAssetsManager* instance_ = nullptr;
  // Each distinct fault is logged once, not on every repaint.
  mutable std::set<std::string> _reported;
};

}  // namespace velmora
