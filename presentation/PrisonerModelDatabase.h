#pragma once
// The prisoner art of every race.
#include <vector>

#include "presentation/PrisonerModel.h"

namespace velmora {

struct PrisonerModelDatabase {
  std::vector<PrisonerModel> models;

  int Count() const { return static_cast<int>(models.size()); }
  // Null outside 0 .. Count() - 1.
  const PrisonerModel* GetModel(int index) const;
};

}  // namespace velmora
