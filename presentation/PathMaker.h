#pragma once
// Builds the points a prisoner flies through: out of its bottle's door, across to the target bottle's
// door when it stands at another height, and into the target slot.
#include "engine/Component.h"
#include "engine/List.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace velmora {

class Element;

class PathMaker final : public engine::Component {
 public:
  // Empty (and logged) when a slot has no bottle or a bottle has no "OutPoint" child.
  engine::List<engine::Vector3> MakePath(engine::GameObject* fromSlot, engine::GameObject* toSlot) const;
  engine::List<engine::Vector3> MakePath(Element* from, Element* to) const;
};

}  // namespace velmora
