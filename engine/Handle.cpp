/*
 * Keeps the slot table behind weak handles, where an id finds its object only while the
 * generations agree. Register takes a freed slot before it grows the table, and Release retires
 * the ids given out for a slot before offering it again.
 */
#include "engine/Handle.h"

#include "engine/RuntimeParts.h"

namespace engine::handles {
namespace {
using detail::HandleSlot;
}  // namespace

Id Register(Object* object) {
  detail::HandlePart& h = detail::Parts().handles;
  auto& slots = h.slots;
  auto& free = h.free;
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
  detail::HandlePart& h = detail::Parts().handles;
  auto& slots = h.slots;
  // A stale id is ignored, so releasing twice cannot free a slot's next user. Index 0 never enters
  // the free list.
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].object = nullptr;
  slots[id.index].doomed = false;
  // After {5, 2} is released, the next user of slot 5 gets {5, 3} and the old id resolves to null.
  ++slots[id.index].generation;
  h.free.push_back(id.index);
}

void Doom(Id id) {
  auto& slots = detail::Parts().handles.slots;
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].doomed = true;
}

Object* ResolveDoomed(Id id) {
  const auto& slots = detail::Parts().handles.slots;
  if (id.index >= slots.size()) return nullptr;
  const HandleSlot& slot = slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

Object* Resolve(Id id) {
  const auto& slots = detail::Parts().handles.slots;
  if (id.index >= slots.size()) return nullptr;
  const HandleSlot& slot = slots[id.index];
  return slot.generation == id.generation && !slot.doomed ? slot.object : nullptr;
}

}  // namespace engine::handles
