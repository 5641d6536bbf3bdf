#pragma once
// A named scene object with a transform, children and components.
#include <new>
#include <type_traits>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Found.h"
#include "engine/InPlaceString.h"
#include "engine/List.h"
#include "engine/Owned.h"
#include "engine/SmallBlocks.h"
#include "engine/Transform.h"

namespace engine {

class Scene;
namespace detail {
struct PoolInstance;
}

class GameObject;
// An object's children and components: short lists, kept in small pooled blocks.
using ObjectList = List<Owned<GameObject>, SmallBlockAllocator<Owned<GameObject>>>;
using ComponentList = List<Owned<Component>, SmallBlockAllocator<Owned<Component>>>;

class GameObject : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_.get(); }
  void SetName(std::string name);
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  bool isDestroyed() const { return destroyPending_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  const ObjectList& children() const { return children_; }
  size_t siblingIndex() const;
  // Re-parents; with worldPositionStays the world pose is kept. Null moves it to the scene root.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  bool IsDescendantOf(const GameObject* ancestor) const;

  // A direct child by name, or a path of names separated by '/'. Inactive children are found too.
  GameObject* FindChild(const std::string& nameOrPath) const;
  GameObject* FindChild(const char* nameOrPath) const;
  GameObject* CreateChild(std::string name);
  GameObject* CreateChild(const char* name);

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  FoundList<T> GetComponents() const;
  // The first component whose type is T itself, not a type derived from it: a comparison of types
  // instead of a cast, for building code that knows what it made.
  template <typename T>
  T* GetComponentExact() const;
  template <typename T>
  T* GetComponentInParent() const;  // this object, then its ancestors
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;  // this object, then its descendants
  template <typename T>
  FoundList<T> GetComponentsInChildren(bool includeInactive = false) const;
  const ComponentList& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;

  void Attach(Owned<Component> component);
  void Joined(Component* c);
  void LeaveInstance();
  // While a kept subtree is built again: the next kept component when it is a T, its old self ended.
  void* TakeForReuse(const std::type_info& type);
  void Reattach(Component* c);
  void PropagateActivation(bool nowActive);
  template <typename T, typename F>
  void VisitComponents(bool includeInactive, F&& fn) const;

  Scene* scene_;
  InPlaceString name_;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  Transform transform_{this};
  GameObject* parent_ = nullptr;
  ObjectList children_;
  ComponentList components_;
  detail::PoolInstance* instance_ = nullptr;  // the pooled template's subtree this object belongs to
  bool reuse_ = false;                        // being built again: AddComponent takes the kept ones
  unsigned short reuseNext_ = 0;
};

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  if (reuse_) {
    if (void* memory = TakeForReuse(typeid(T))) {
      T* raw = ::new (memory) T(static_cast<Args&&>(args)...);
      Reattach(raw);
      return raw;
    }
  }
  Owned<T> owned(new T(static_cast<Args&&>(args)...));
  T* raw = owned.get();
  Attach(static_cast<Owned<T>&&>(owned));
  return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentExact() const {
  for (const auto& c : components_) {
    const Component* raw = c.get();
    if (!raw->destroyPending_ && typeid(*raw) == typeid(T)) return static_cast<T*>(c.get());
  }
  return nullptr;
}

template <typename T>
FoundList<T> GameObject::GetComponents() const {
  FoundList<T> out;
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T, typename F>
void GameObject::VisitComponents(bool includeInactive, F&& fn) const {
  if (destroyPending_) return;
  if (!includeInactive && !activeInHierarchy()) return;
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      if (!fn(t)) return;
    }
  }
  for (const auto& child : children_) child->VisitComponents<T>(includeInactive, fn);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitComponents<T>(includeInactive, [&](T* t) {
    if (!found) found = t;
    return false;
  });
  return found;
}

template <typename T>
FoundList<T> GameObject::GetComponentsInChildren(bool includeInactive) const {
  FoundList<T> out;
  VisitComponents<T>(includeInactive, [&](T* t) {
    out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace engine
