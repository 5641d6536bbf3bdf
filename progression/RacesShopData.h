#pragma once
// The races the player owns, in the order they were acquired. Race 0 is owned from the start.
#include "engine/List.h"
#include "engine/StringFwd.h"

namespace velmora {

struct RacesShopData {
  engine::List<int> purchasedRacesIndexes{0};

  // Compact: {"purchasedRacesIndexes":[0,3]}.
  std::string ToJson() const;
  // False with `error` set when the text is not that form; `out` is then untouched.
  static bool FromJson(const std::string& text, RacesShopData& out, std::string& error);
};

}  // namespace velmora
