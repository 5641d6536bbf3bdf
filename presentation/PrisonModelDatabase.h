#pragma once
// The prison art of every race.
#include <vector>

#include "presentation/PrisonModel.h"

namespace velmora {

struct PrisonModelDatabase {
  std::vector<PrisonModel> models;

  int Count() const { return static_cast<int>(models.size()); }
  // Null outside 0 .. Count() - 1.
  const PrisonModel* GetModel(int index) const;
};

}  // namespace velmora
