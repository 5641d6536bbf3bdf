#pragma once
// The skin catalogues as data: every race's prisoner looks, prison art, shop entry and gate decoration,
// the coin picture, and the element skins of the older skin store.
#include <memory>
#include <string>
#include <vector>

#include "presentation/PrisonModelDatabase.h"
#include "presentation/PrisonerModelDatabase.h"
#include "presentation/PrisonerShopDatabase.h"

namespace velmora {

struct Catalogues {
  // Entry i of each describes race i.
  std::shared_ptr<PrisonerModelDatabase> prisoners = std::make_shared<PrisonerModelDatabase>();
  std::shared_ptr<PrisonModelDatabase> prisons = std::make_shared<PrisonModelDatabase>();
  std::shared_ptr<PrisonerShopDatabase> prisonerShop = std::make_shared<PrisonerShopDatabase>();
  std::vector<std::string> gates;
  std::string coinSprite;
  // Parallel lists; the first skin is the default.
  std::vector<std::string> elementColorSprites;
  std::vector<std::string> elementNoColorSprites;
  std::vector<std::string> bottlesSprites;
  std::vector<std::string> doorSprites;
  std::vector<std::string> backgroundSprites;
};

// False with `error` naming the file and the field; `out` is then untouched.
bool LoadCatalogues(const std::string& path, Catalogues& out, std::string& error);

}  // namespace velmora
