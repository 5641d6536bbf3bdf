#include "engine/Handle.h"

#include <utility>

#include "engine/RuntimeParts.h"

namespace engine::handles {
namespace {
using detail::HandleSlot;
}  // namespace

Id Register(Object* object) {
  detail::HandlePart& h = detail::Parts().handles;
  auto& slots = h.slots;
  if (h.reserved.index != 0) {
    const Id reserved = std::exchange(h.reserved, Id{});
    // Its slot still names this address, under the generation nobody else holds yet.
    if (reserved.index < slots.size() && slots[reserved.index].object == object &&
        slots[reserved.index].generation == reserved.generation) {
      return reserved;
    }
    Release(reserved);
  }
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
  return {index, slots[index].generation};
}

void Release(Id id) {
  detail::HandlePart& h = detail::Parts().handles;
  auto& slots = h.slots;
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].object = nullptr;
  ++slots[id.index].generation;
  h.free.push_back(id.index);
}

Id Renew(Id id) {
  auto& slots = detail::Parts().handles.slots;
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return {};
  return {id.index, ++slots[id.index].generation};
}

void Reserve(Id id) {
  detail::HandlePart& h = detail::Parts().handles;
  if (h.reserved.index != 0) Release(std::exchange(h.reserved, Id{}));
  h.reserved = id;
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
  return slot.generation == id.generation && slot.object && !slot.object->destroyPending() ? slot.object
                                                                                           : nullptr;
}

}  // namespace engine::handles
