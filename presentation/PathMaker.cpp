/*
 * Works out a flight path from two slots by looking up each slot's parent bottle and that bottle's
 * door point. The prisoner's own position is not in the list, since ElementsMovement starts from
 * wherever the object is.
 */
#include "presentation/PathMaker.h"

#include <string>

#include "core/Element.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"

namespace velmora {

namespace {

bool OutPointOf(const engine::GameObject* slot, const char* role, engine::Vector3& out) {
  if (!slot) {
    engine::Debug::LogError(std::string("PathMaker: the ") + role + " slot is missing");
    return false;
  }
  const engine::GameObject* bottle = slot->parent();
  if (!bottle) {
    engine::Debug::LogError(std::string("PathMaker: the ") + role + " slot '" + slot->name() +
                            "' has no bottle");
    return false;
  }
  const engine::GameObject* outPoint = bottle->FindChild("OutPoint");
  if (!outPoint) {
    engine::Debug::LogError("PathMaker: bottle '" + bottle->name() + "' has no child 'OutPoint'");
    return false;
  }
  out = outPoint->transform().position();
  return true;
}

}  // namespace

engine::List<engine::Vector3> PathMaker::MakePath(engine::GameObject* fromSlot,
                                                  engine::GameObject* toSlot) const {
  engine::Vector3 a, b;
  // Stops at the first slot that fails, so one call logs one error at most.
  if (!OutPointOf(fromSlot, "source", a) || !OutPointOf(toSlot, "target", b)) return {};
  engine::List<engine::Vector3> path{a};
  // Doors at the same height: straight from one door into the slot.
  if (b.y != a.y) path.push_back(b);
  // With doors at (-2, 3) and (2, 3) and the slot at (2, 1), the path is (-2, 3), (2, 1). A target
  // door at (2, 5) would add that point between them.
  path.push_back(toSlot->transform().position());
  return path;
}

engine::List<engine::Vector3> PathMaker::MakePath(Element* from, Element* to) const {
  return MakePath(from ? from->gameObject() : nullptr, to ? to->gameObject() : nullptr);
}

}  // namespace velmora
