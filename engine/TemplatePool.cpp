// Pooled templates: a subtree destroyed as usual (its routines stopped, its handles gone at once, OnDisable
// and OnDestroy at the end of the frame) is then kept instead of freed, and the next Instantiate of the
// same template runs the template again over it: each CreateObject takes back the kept object it made
// there before (a new handle, a fresh transform, active), each AddComponent ends the kept component and
// constructs the new one in its memory. The template's own code sets everything up again, so the result
// is exactly a fresh build without the allocation and tree work. Anything the subtree gained later (a
// child or component added after the build, a nested template's subtree) is taken out first; a subtree
// that lost or moved a part of its own is freed, never kept.
#include "engine/TemplatePool.h"

#include <atomic>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

using detail::PoolInstance;
using detail::TemplatePoolState;

uint64_t PooledTemplate::NextPool() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

size_t Scene::PooledSpares(const PooledTemplate& factory) const {
  if (!pools_) return 0;
  auto it = pools_->pools.find(factory.pool);
  return it == pools_->pools.end() ? 0 : it->second.spares.size();
}

GameObject* Scene::Instantiate(const PooledTemplate& factory, GameObject* parent) {
  if (!factory.make) {
    Debug::LogError("Instantiate: the template is empty");
    return nullptr;
  }
  if (!pools_) pools_ = Owned<detail::ScenePools>(new detail::ScenePools());
  detail::ScenePools& s = *pools_;
  TemplatePoolState& pool = s.pools[factory.pool];

  // A template may instantiate another inside it: each build has its own state.
  PoolInstance* savedRecording = s.recording;
  PoolInstance* savedReplaying = s.replaying;
  Owned<GameObject> savedSpare = std::move(s.spareRoot);
  const size_t savedNext = s.next;
  const bool savedDiverged = s.diverged;

  BeginConstruction();
  GameObject* root = nullptr;
  if (!pool.spares.empty()) {
    s.spareRoot = std::move(pool.spares.back());
    pool.spares.pop_back();
    PoolInstance* inst = s.spareRoot->instance_;
    s.recording = nullptr;
    s.replaying = inst;
    s.next = 0;
    s.diverged = false;
    root = factory.make(parent);

    const size_t claimed = s.next;
    if (s.spareRoot) {
      s.spareRoot.reset();  // the template never asked for its root: the kept subtree goes
    } else {
      bool same = !s.diverged && claimed == inst->objects.size() && root == inst->objects.front();
      for (size_t i = 0; i < claimed; ++i) {
        GameObject* o = inst->objects[i];
        o->reuse_ = false;
        const size_t kept = inst->components[i];
        if (o->reuseNext_ < kept) {
          same = false;
          auto first = o->components_.begin() + o->reuseNext_;
          o->components_.erase(first, o->components_.begin() + static_cast<std::ptrdiff_t>(kept));
        }
      }
      // Kept objects the template did not make again this time.
      for (size_t i = inst->objects.size(); i-- > claimed;) {
        same = false;
        const short p = inst->parents[i];
        if (p < 0 || static_cast<size_t>(p) >= claimed) continue;  // goes with its parent
        auto& list = inst->objects[static_cast<size_t>(p)]->children_;
        for (auto it = list.begin(); it != list.end(); ++it) {
          if (it->get() == inst->objects[i]) {
            list.erase(it);
            break;
          }
        }
      }
      inst->parked = false;
      inst->broken = inst->broken || !same;
      inst->objects.resize(claimed);
      ++pool.live;
    }
  } else {
    auto* inst = new PoolInstance;
    inst->pool = &pool;
    s.recording = inst;
    s.replaying = nullptr;
    root = factory.make(parent);
    if (inst->objects.empty()) {
      delete inst;
    } else {
      inst->components.reserve(inst->objects.size());
      for (GameObject* o : inst->objects) {
        inst->components.push_back(static_cast<unsigned short>(o->components_.size()));
      }
      if (root != inst->objects.front()) inst->broken = true;
      ++pool.live;
    }
  }
  s.recording = savedRecording;
  s.replaying = savedReplaying;
  s.spareRoot = std::move(savedSpare);
  s.next = savedNext;
  s.diverged = savedDiverged;
  EndConstruction();
  return root;
}

void Scene::Record(GameObject* object, GameObject* parent) {
  PoolInstance* inst = pools_->recording;
  short parentIndex = -1;
  if (!inst->objects.empty()) {
    for (size_t i = inst->objects.size(); i-- > 0;) {
      if (inst->objects[i] == parent) {
        parentIndex = static_cast<short>(i);
        break;
      }
    }
    if (parentIndex < 0) {
      inst->broken = true;  // made outside the subtree: not part of it
      return;
    }
  }
  object->instance_ = inst;
  inst->objects.push_back(object);
  inst->parents.push_back(parentIndex);
}

GameObject* Scene::Reclaim(const char* name, size_t length, GameObject* parent) {
  detail::ScenePools& s = *pools_;
  PoolInstance* inst = s.replaying;
  if (s.diverged || s.next >= inst->objects.size()) {
    s.diverged = true;
    return nullptr;
  }
  GameObject* o = inst->objects[s.next];
  const bool isRoot = s.next == 0;
  const std::string& kept = o->name();
  if (kept.size() != length || kept.compare(0, length, name, length) != 0 ||
      (isRoot ? !s.spareRoot : o->parent_ != parent)) {
    s.diverged = true;
    return nullptr;
  }
  o->id_ = handles::Register(o);
  o->activeSelf_ = true;
  o->destroyPending_ = false;
  o->transform_ = Transform(o);
  o->reuse_ = true;
  o->reuseNext_ = 0;
  if (isRoot) {
    o->parent_ = parent;
    auto& list = parent ? parent->children_ : roots_;
    list.push_back(std::move(s.spareRoot));
  }
  ++s.next;
  return o;
}

// A destroyed subtree, already told OnDisable and OnDestroy and out of the tree: its intact pooled
// subtrees are kept, the rest freed.
void Scene::Salvage(Owned<GameObject> object) {
  PoolInstance* inst = object->instance_;
  if (inst && inst->objects.front() == object.get() && !inst->broken && inst->pool) {
    if (Park(object)) return;
  }
  for (auto& child : object->children_) {
    if (child->instance_ || !child->children_.empty()) Salvage(std::move(child));
  }
  object.reset();
}

bool Scene::Park(Owned<GameObject>& root) {
  PoolInstance* inst = root->instance_;
  const size_t n = inst->objects.size();
  // Take out what the subtree gained since it was built.
  for (size_t i = 0; i < n; ++i) {
    GameObject* o = inst->objects[i];
    auto& children = o->children_;
    size_t kept = 0;
    for (size_t c = 0; c < children.size(); ++c) {
      if (children[c]->instance_ == inst) {
        if (kept != c) children[kept] = std::move(children[c]);
        ++kept;
      } else {
        Salvage(std::move(children[c]));
      }
    }
    children.resize(kept);
    const size_t made = inst->components[i];
    if (o->components_.size() > made) o->components_.resize(made);
    if (o->components_.size() != made) return false;
  }
  // The shape the template left: each object under the parent it was made under, in the order made.
  std::vector<unsigned short> seen(n, 0);
  for (size_t i = 1; i < n; ++i) {
    const auto p = static_cast<size_t>(inst->parents[i]);
    GameObject* parent = inst->objects[p];
    if (inst->objects[i]->parent_ != parent || seen[p] >= parent->children_.size() ||
        parent->children_[seen[p]].get() != inst->objects[i]) {
      return false;
    }
    ++seen[p];
  }
  for (size_t i = 0; i < n; ++i) {
    if (inst->objects[i]->children_.size() != seen[i]) return false;
  }
  for (GameObject* o : inst->objects) {
    for (auto& c : o->components_) {
      Unregister(c.get());
      handles::Release(c->id_);
      c->id_ = {};
      c->owner_ = nullptr;  // marks it kept: its end (in TakeForReuse or when freed) leaves the scene alone
    }
    handles::Release(o->id_);
    o->id_ = {};
  }
  TemplatePoolState& pool = *inst->pool;
  inst->parked = true;
  if (pool.live > 0) --pool.live;
  root->parent_ = nullptr;
  pool.spares.push_back(std::move(root));
  // No more kept than are out in the scene: a smaller board gives the rest back.
  if (pool.spares.size() > pool.live) {
    const size_t extra = pool.spares.size() - pool.live;
    pool.spares.erase(pool.spares.begin(), pool.spares.begin() + static_cast<std::ptrdiff_t>(extra));
  }
  return true;
}

}  // namespace engine
