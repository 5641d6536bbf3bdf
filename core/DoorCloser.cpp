/*
 * Tracks each move from creation to its last landing through a list kept in the runtime's slot.
 * Create registers a closer, and each landing calls CloseDoors on it. The last landing runs the
 * callback, releases the doors no other listed closer needs, and takes the closer off the list.
 */
#include "core/DoorCloser.h"

#include <algorithm>

#include "core/Bottle.h"
#include "core/ElementSwitcher.h"
#include "engine/Runtime.h"
#include "presentation/BottleMovement.h"

namespace velmora {

namespace {
struct PendingClosers {
  std::vector<std::shared_ptr<DoorCloser>> closers;
};
std::vector<std::shared_ptr<DoorCloser>>& Closers() {
  return engine::Runtime::Current().Slot<PendingClosers>().closers;
}
}  // namespace

const std::vector<std::shared_ptr<DoorCloser>>& DoorCloser::doorClosers() {
  return Closers();
}
void DoorCloser::ClearAll() {
  Closers().clear();
}

std::shared_ptr<DoorCloser> DoorCloser::Create(Bottle* from, Bottle* to, int moveElementAmount,
                                               std::function<void()> callback) {
  auto& closers = Closers();
  // Closers whose bottles are both gone can never match anything again; let them go.
  closers.erase(std::remove_if(closers.begin(), closers.end(),
                               [](const std::shared_ptr<DoorCloser>& c) { return !c->_from && !c->_to; }),
                closers.end());
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<DoorCloser> closer(new DoorCloser());
  closer->_from = engine::Ref<Bottle>(from);
  closer->_to = engine::Ref<Bottle>(to);
  closer->_moveElementAmount = moveElementAmount;
  closer->_callback = std::move(callback);
  closers.push_back(closer);
  return closer;
}

void DoorCloser::CloseDoors() {
  ++_movedElements;
  // Landings before the last only count; the work below runs at the exact total.
  if (_movedElements != _moveElementAmount) return;
  auto self = shared_from_this();  // keep alive while we work, even once removed from the list
  if (_callback) _callback();

  auto& closers = Closers();
  ElementSwitcher* switcher = ElementSwitcher::Instance();
  Bottle* selected = switcher ? switcher->SelctedBottle() : nullptr;
  // This closer is still listed, so a count of 1 means no other move needs the door. With A to C
  // and B to C in the air, the first to finish closes its own source but leaves C open; the second
  // closes C.
  auto sameFrom = std::count_if(closers.begin(), closers.end(),
                                [&](const std::shared_ptr<DoorCloser>& c) { return c->_from == _from; });
  auto sameTo = std::count_if(closers.begin(), closers.end(),
                              [&](const std::shared_ptr<DoorCloser>& c) { return c->_to == _to; });
  Bottle* from = _from.Get();
  Bottle* to = _to.Get();
  // The player's selected bottle keeps its door open even when this move is done with it.
  if (sameFrom == 1 && from && from != selected && from->bottleMovement) from->bottleMovement->Unselect();
  if (sameTo == 1 && to && to != selected) {
    if (to->bottleMovement) to->bottleMovement->Unselect();
    to->ToShowVFX();
  }
  closers.erase(std::remove(closers.begin(), closers.end(), self), closers.end());
}

}  // namespace velmora
