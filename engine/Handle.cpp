#include "engine/Handle.h"

#include <vector>

namespace engine::handles {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
  bool doomed = false;
};
std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);  // slot 0 stays the null handle
  return slots;
}
std::vector<uint32_t>& FreeList() {
  static std::vector<uint32_t> free;
  return free;
}
}  // namespace

Id Register(Object* object) {
  auto& slots = Slots();
  auto& free = FreeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index].object = object;
  slots[index].doomed = false;
  return {index, slots[index].generation};
}

void Release(Id id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].object = nullptr;
  slots[id.index].doomed = false;
  ++slots[id.index].generation;
  FreeList().push_back(id.index);
}

void Doom(Id id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].doomed = true;
}

Object* ResolveDoomed(Id id) {
  auto& slots = Slots();
  if (id.index >= slots.size()) return nullptr;
  const Slot& slot = slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

Object* Resolve(Id id) {
  Object* object = ResolveDoomed(id);
  return object && !Slots()[id.index].doomed ? object : nullptr;
}

}  // namespace engine::handles
