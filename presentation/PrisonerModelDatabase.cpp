/*
 * Looks up prisoner art by index, checking the range before the unsigned cast.
 */
#include "presentation/PrisonerModelDatabase.h"

namespace velmora {

const PrisonerModel* PrisonerModelDatabase::GetModel(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &models[static_cast<size_t>(index)];
}

}  // namespace velmora
