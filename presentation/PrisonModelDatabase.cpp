/*
 * Looks up prison art by index; the pointer lasts until models is changed.
 */
#include "presentation/PrisonModelDatabase.h"

namespace velmora {

const PrisonModel* PrisonModelDatabase::GetModel(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &models[static_cast<size_t>(index)];
}

}  // namespace velmora
