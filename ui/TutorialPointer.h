#pragma once
// The tutorial's animated pointer: hovers above a cell of the board and bobs toward it. It finds its
// cell every frame, so it follows a board laid out after it was shown.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace velmora {

class BottleFactory;

class TutorialPointer : public engine::Component {
 public:
  // MatchingSource: a cell whose top prisoner can join the same colour on top of another cell.
  enum class Target { FirstWithPrisoners, FirstEmpty, MatchingSource };

  // Scene data.
  Target target = Target::FirstWithPrisoners;
  float height = 3.6f;     // above the cell's centre, world units
  float amplitude = 0.6f;  // of the bob
  float period = 0.8f;     // seconds a bob takes

 protected:
  void OnEnable() override { Update(); }
  void Update() override;

 private:
  engine::Ref<BottleFactory> _factory;
};

}  // namespace velmora
