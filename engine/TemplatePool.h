#pragma once
// The engine's own bookkeeping of pooled templates (see PooledTemplate in Scene.h). Not for game code.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"

namespace engine::detail {

struct TemplatePoolState;

// One subtree built by a pooled template: its objects in the order the template made them, and what the
// template gave each, so that a later build can check it finds the same shape and make it anew in place.
struct PoolInstance {
  TemplatePoolState* pool = nullptr;
  std::vector<GameObject*> objects;        // root first; owned by the tree, the root owns this record
  std::vector<short> parents;              // index in objects of each one's parent (-1: the root)
  std::vector<unsigned short> components;  // how many components the template added to each
  bool broken = false;  // changed since (a part destroyed or moved): freed when destroyed, never kept
  bool parked = false;  // waiting in its pool
};

struct TemplatePoolState {
  std::vector<Owned<GameObject>> spares;  // kept roots, most recent last
  size_t live = 0;                        // built and not yet destroyed
};

struct ScenePools {
  std::unordered_map<uint64_t, TemplatePoolState> pools;
  // The build in progress: recording a fresh one, or building a kept one again.
  PoolInstance* recording = nullptr;
  PoolInstance* replaying = nullptr;
  Owned<GameObject> spareRoot;  // the kept root until the template asks for it
  size_t next = 0;
  bool diverged = false;
};

}  // namespace engine::detail
