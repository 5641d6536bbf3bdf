#pragma once
// The fill counter: counts completed bottles and raises the level's completion event.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/List.h"

namespace velmora {

class Bottle;

class BottleController : public engine::Component {
 public:
  // Bottles that must be completed; the layout writes it.
  int _bottleAmount = 0;
  // Listeners come from the scene (the level-complete panel).
  engine::ControlEvent<> _onAllFilled;

  void setFull(Bottle* filledBottle);
  void setEmpty(Bottle* emptyBottle);
  void Restart();
  void SetSettings(int bottleAmount) { _bottleAmount = bottleAmount; }

  int FilledCount() const { return static_cast<int>(filledBottles.size()); }
  int BottleAmount() const { return _bottleAmount; }

 private:
  void isAllFilled();

  engine::List<engine::Ref<Bottle>> filledBottles;
};

}  // namespace velmora
