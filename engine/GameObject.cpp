/*
 * Keeps the scene tree: each object owns its children and components, and a change of activity or
 * parent runs down the subtree as wake and disable callbacks. A new component arrives through
 * Attach, or through TakeForReuse and then Reattach when a kept subtree is built again; both ways
 * end in Joined, which registers it and wakes it or queues it. The objects of a pooled subtree
 * share one PoolInstance record, which its front object deletes and the others only mark as
 * broken.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/TemplatePool.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {
  components_.reserve(4);  // most objects carry a few: one allocation instead of one per growth
}

void GameObject::SetName(std::string name) {
  name_.Set(std::move(name));
}

GameObject::~GameObject() {
  // Children first, then own components, so nothing outlives what it is attached to.
  children_.clear();
  components_.clear();
  // The front object deletes the shared record. Its children were cleared above, so parts still
  // under it have written `broken` before the record goes.
  if (instance_) {
    if (instance_->objects.front() == this) {
      if (!instance_->parked && instance_->pool && instance_->pool->live > 0) --instance_->pool->live;
      delete instance_;
    } else {
      instance_->broken = true;
    }
  }
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

// Activity in the hierarchy is compared before and after the flag changes, so under an inactive
// parent the flag is stored but no callback runs.
void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  bool was = activeInHierarchy();
  activeSelf_ = value;
  bool now = activeInHierarchy();
  if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
  // Components added while we walk get their own callbacks from Attach.
  size_t count = components_.size();
  // Should a callback shorten the list, the second bound keeps the index in range.
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyPending_) continue;
    if (nowActive) {
      scene_->Wake(c);
    } else {
      // The flag is cleared before the call, so deactivating again from inside OnDisable does not
      // deliver it twice.
      if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->OnDisable();
      }
      scene_->StopAllRoutines(c);
    }
  }
  size_t childCount = children_.size();
  for (size_t i = 0; i < childCount && i < children_.size(); ++i) {
    GameObject* child = children_[i].get();
    // A child switched off itself was inactive before and stays so, and its subtree is skipped.
    // The second test drops children whose state a callback has changed meanwhile.
    if (child->activeSelf_ && child->activeInHierarchy() == nowActive) child->PropagateActivation(nowActive);
  }
}

size_t GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return i;
  }
  // Zero is also the answer for an object that is not in its list.
  return 0;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_) {
    if (o == ancestor) return true;
  }
  return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  // Moving an object under itself or a descendant would close a loop in the tree, so such a call
  // does nothing.
  if (newParent == parent_ || newParent == this || (newParent && newParent->IsDescendantOf(this))) return;
  Vector3 pos = transform_.position();
  Quaternion rot = transform_.rotation();
  Vector3 scale = transform_.lossyScale();
  bool wasActive = activeInHierarchy();

  // The front object takes its whole subtree along, so the record stays valid; any other part has
  // to leave it.
  if (instance_ && instance_->objects.front() != this) LeaveInstance();
  // Between the two lists `self` is the sole owner of this object.
  Owned<GameObject> self = scene_->Detach(this);
  parent_ = newParent;
  transform_.ParentChanged();
  if (newParent) {
    newParent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    transform_.SetLossyScale(scale);
  }
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive && activeSelf_) PropagateActivation(nowActive);
}

// Each pass matches one name: for "Panel/Title" the slash is at 5, so "Panel" is looked up, then
// "Title" from position 6. The first match is final: if two children are called "Panel" and only
// the second has a "Title", the result is null.
GameObject* GameObject::FindChild(const std::string& nameOrPath) const {
  const GameObject* at = this;
  size_t start = 0;
  while (at) {
    size_t slash = nameOrPath.find('/', start);
    std::string part =
        nameOrPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (const auto& child : at->children_) {
      if (!child->destroyPending_ && child->name() == part) {
        next = child.get();
        break;
      }
    }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(at);
}

GameObject* GameObject::FindChild(const char* nameOrPath) const {
  return FindChild(std::string(nameOrPath));
}

GameObject* GameObject::CreateChild(const char* name) {
  // A kept subtree being built again only compares the name: no string is made for it.
  if (scene_->pools_ && scene_->pools_->replaying) {
    if (GameObject* kept = scene_->Reclaim(name, std::strlen(name), this)) return kept;
  }
  return CreateChild(std::string(name));
}

GameObject* GameObject::CreateChild(std::string name) {
  return scene_->CreateObject(std::move(name), this);
}

void GameObject::LeaveInstance() {
  // A part of a pooled subtree moved elsewhere: that subtree can no longer be built again in place.
  detail::PoolInstance* from = instance_;
  from->broken = true;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->instance_ != from) continue;
    // Cleared so that this object's destructor no longer touches a record the front object may
    // have deleted by then.
    o->instance_ = nullptr;
    for (const auto& child : o->children_) stack.push_back(child.get());
  }
}

// Ends the kept component in the next slot and returns its memory, in which AddComponent builds
// the new one. Reattach must follow, because the slot still points at the ended object.
void* GameObject::TakeForReuse(const std::type_info& type) {
  if (reuseNext_ < components_.size()) {
    Component* c = components_[reuseNext_].get();
    if (!c->owner_ && typeid(*c) == type) {
      // This gives the start of the complete object whatever its base layout, and it has to be
      // asked while the object is still alive. The exact type match means a new T fits there.
      void* memory = dynamic_cast<void*>(c);
      c->~Component();
      return memory;
    }
  }
  reuse_ = false;  // not the shape it was built with: the rest is made fresh, the kept rest freed
  return nullptr;
}

// The old pointer is released, not reset, as a reset would destroy the ended component a second
// time. Advancing the index lines up the next AddComponent with the next kept slot.
void GameObject::Reattach(Component* c) {
  (void)components_[reuseNext_].release();  // its old self ended in TakeForReuse
  components_[reuseNext_].reset(c);
  ++reuseNext_;
  Joined(c);
}

void GameObject::Attach(Owned<Component> component) {
  Component* c = component.get();
  components_.push_back(std::move(component));
  Joined(c);
}

void GameObject::Joined(Component* c) {
  c->owner_ = this;
  scene_->Register(c);
  // During construction waking is put off. The queue holds weak references, so a component
  // destroyed before its turn reads as null.
  if (scene_->constructing()) {
    scene_->pendingWake_.push_back(Ref<Component>(c));
  } else {
    scene_->Wake(c);
  }
}

}  // namespace engine
