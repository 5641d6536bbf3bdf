#pragma once
// The move engine: reads taps, selects bottles, applies the move rule and runs the move routine.
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace velmora {

class Bottle;

class ElementSwitcher : public engine::Component {
 public:
  static ElementSwitcher* Instance() { return instance_; }

  // The bottle selected by the first tap of a move, or null.
  Bottle* SelctedBottle() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline ElementSwitcher* instance_ = nullptr;
  // The selected bottle, checked through its handle so a destroyed board never leaves it dangling.
  Bottle* _selectedBottle = nullptr;
  engine::Ref<engine::Component> _selectedHandle;
};

}  // namespace velmora
