#pragma once
// The race catalogue; a race's index here is its index everywhere.
#include <vector>

#include "presentation/Prisoner.h"

namespace velmora {

struct PrisonerShopDatabase {
  std::vector<Prisoner> prisoners;

  int Count() const { return static_cast<int>(prisoners.size()); }
  // Null outside 0 .. Count() - 1.
  const Prisoner* GetPrisoner(int index) const;
};

}  // namespace velmora
