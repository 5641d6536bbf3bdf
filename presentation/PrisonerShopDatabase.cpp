/*
 * Looks up a shop entry by index, pointing into the list without copying.
 */
#include "presentation/PrisonerShopDatabase.h"

namespace velmora {

const Prisoner* PrisonerShopDatabase::GetPrisoner(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &prisoners[static_cast<size_t>(index)];
}

}  // namespace velmora
