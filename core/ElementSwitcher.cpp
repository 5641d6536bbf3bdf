#include "core/ElementSwitcher.h"

namespace velmora {

void ElementSwitcher::Awake() { instance_ = this; }

void ElementSwitcher::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

Bottle* ElementSwitcher::SelctedBottle() const { return _selectedHandle ? _selectedBottle : nullptr; }

}  // namespace velmora
