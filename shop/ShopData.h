#pragma once
// The shop's offers as data: the prison tab's offers and the two item panels' offers.
#include <memory>
#include <string>
#include <vector>

#include "shop/PrisonItemDatabase.h"

namespace velmora {

struct BottleOffer {
  int bottleToAdd = 1;
  bool getByAds = false;
  float coinsCost = 1000;
};

struct SkinOffer {
  std::string sprite;   // a master sprite of the element skins
  std::string picture;  // what the panel shows of it
  float cost = 1100;
};

struct ShopData {
  std::shared_ptr<PrisonItemDatabase> prisonItems = std::make_shared<PrisonItemDatabase>();
  std::vector<BottleOffer> bottleOffers;
  std::vector<SkinOffer> skinOffers;
};

// False with `error` naming the file and the field; `out` is then untouched.
bool LoadShopData(const std::string& path, ShopData& out, std::string& error);

}  // namespace velmora
