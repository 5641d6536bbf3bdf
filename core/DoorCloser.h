#pragma once
// Counts the landings of one move (or undo) and, at the last one, closes the two doors and starts the
// fill effect of the target. Closers of moves still in the air sit in one shared list, so a door that
// another pending move still needs in the same role stays open.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"

namespace velmora {

class Bottle;

class DoorCloser : public std::enable_shared_from_this<DoorCloser> {
 public:
  // Creates a closer and appends it to doorClosers.
  static std::shared_ptr<DoorCloser> Create(Bottle* from, Bottle* to, int moveElementAmount,
                                            std::function<void()> callback);
  // Counts one landing; the landing callback of every flight of the move.
  void CloseDoors();

  // The runtime's list: it goes with the runtime, after its scene.
  static const std::vector<std::shared_ptr<DoorCloser>>& doorClosers();
  static void ClearAll();

  int movedElements() const { return _movedElements; }
  int moveElementAmount() const { return _moveElementAmount; }

 private:
  DoorCloser() = default;

  // Weak handles: a closer left over from a cleared board never matches a bottle of the next one.
  engine::Ref<Bottle> _from;
  engine::Ref<Bottle> _to;
  int _movedElements = 0;
  int _moveElementAmount = 0;
  std::function<void()> _callback;
};

}  // namespace velmora
