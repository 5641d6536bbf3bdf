#pragma once
// The prison tab's offers: how many spare prisons each grants and how it is paid.
#include <string>
#include <vector>

#include "engine/Json.h"

namespace velmora {

// The limits of every shop offer: no purchase can overflow the wallet or the bottle count.
constexpr int kMostBottles = 1000;         // prisons or bottles one offer grants
constexpr int kHighestPrice = 1000000000;  // coins

enum class PurchaseType { Advertise = 0, Coins = 1 };

struct PrisonItem {
  int count = 0;
  PurchaseType purchaseType = PurchaseType::Coins;
  int price = 0;  // read only for Coins
};

struct PrisonItemDatabase {
  std::vector<PrisonItem> items;

  int Count() const { return static_cast<int>(items.size()); }
  // Null outside 0 .. Count() - 1.
  const PrisonItem* GetItem(int index) const;
};

// Reads the array `field` of `data` ({"count": 3, "purchaseType": "Coins", "price": 250}). Counts are
// 1 to 1000 and prices 0 to 10^9, so no purchase can overflow the wallet. False with `error` naming
// `where` and the entry; `out` is then untouched.
bool ReadPrisonItems(const engine::Json& data, const std::string& field, PrisonItemDatabase& out,
                     std::string& error, const std::string& where);

}  // namespace velmora
