/*
 * Places its own object above the first bottle, in the factory's order, that fits the chosen
 * target. Update fetches the bottles, tests each in turn and derives the position from the match's
 * tap box plus a sine bob. When no bottle fits, the pointer stays where it was.
 */
#include "ui/TutorialPointer.h"

#include <cmath>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGeneratorOLD.h"
#include "core/Element.h"
#include "engine/BoxCollider2D.h"
#include "engine/FoundVector.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace velmora {

namespace {

bool IsEmpty(const Element* e) {
  return e->ElementColor() == ColorGeneratorOLD::NullColor();
}

bool HasPrisoners(const Bottle& bottle) {
  for (const Element* e : bottle.Elements()) {
    if (!IsEmpty(e)) return true;
  }
  return false;
}

// The top prisoner, or null; `room` counts the empty slots above it.
const Element* Top(const Bottle& bottle, int& room) {
  // Scans from the last slot down: red, blue, empty, empty gives blue with room 2, while an
  // all-empty bottle gives null with room equal to its slot count.
  room = 0;
  const auto& slots = bottle.Elements();
  for (size_t k = slots.size(); k-- > 0;) {
    if (!IsEmpty(slots[k])) return slots[k];
    ++room;
  }
  return nullptr;
}

bool IsTarget(const Bottle& bottle, TutorialPointer::Target target, const std::vector<Bottle*>& board) {
  switch (target) {
    case TutorialPointer::Target::FirstWithPrisoners:
      return HasPrisoners(bottle);
    case TutorialPointer::Target::FirstEmpty:
      return !HasPrisoners(bottle);
    case TutorialPointer::Target::MatchingSource: {
      int room = 0;
      const Element* top = Top(bottle, room);
      if (!top) return false;
      for (const Bottle* other : board) {
        int otherRoom = 0;
        const Element* otherTop = other == &bottle ? nullptr : Top(*other, otherRoom);
        // The other bottle needs a free slot as well as the same top colour; a full one or an
        // empty one does not make this bottle a match.
        if (otherTop && otherRoom > 0 && otherTop->ElementColor() == top->ElementColor()) return true;
      }
      return false;
    }
  }
  return false;
}

}  // namespace

void TutorialPointer::Update() {
  if (!_factory) _factory = FindObjectOfType<BottleFactory>();
  BottleFactory* factory = _factory.Get();
  if (!factory) return;
  const std::vector<Bottle*> board = factory->Bottles();
  for (Bottle* bottle : board) {
    if (!IsTarget(*bottle, target, board)) continue;
    // The middle of the cell is the middle of its tap box.
    engine::Vector3 centre = bottle->transform().position();
    if (const auto* box = bottle->GetComponentInChildren<engine::BoxCollider2D>()) {
      centre = box->transform().TransformPoint({box->offset.x, box->offset.y, 0});
    }
    // A period of zero or less freezes the phase, which holds the bob at half the amplitude.
    const float phase = period > 0 ? engine::Time::time() / period : 0;
    // 1 + sin runs from 0 to 2, so an amplitude of 0.6 gives a bob from 0 to 0.6, and a height of
    // 3.6 puts the pointer 3.6 to 4.2 above the centre.
    const float bob = amplitude * 0.5f * (1 + std::sin(phase * 6.2831853f));
    transform().SetPosition({centre.x, centre.y + height + bob, centre.z - 1});
    return;
  }
}

}  // namespace velmora
