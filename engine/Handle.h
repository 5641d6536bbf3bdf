#pragma once
// Weak handles with generations. Scene objects and components register a slot when they are made; a
// handle names (slot, generation), so a reused slot or a reused address never matches an old handle.
// An object marked for destruction reads as gone through its handles at once, as it does for finds,
// although it is freed only at the end of the frame: the mark is the object's own flag, so marking a
// whole subtree touches only its objects, not their slots.
#include <cstddef>
#include <cstdint>

namespace engine {

class Object;

namespace handles {
struct Id {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t generation = 0;
  bool operator==(const Id&) const = default;
};
Id Register(Object* object);
void Release(Id id);
// The same slot under a new generation: every handle to the old one reads as gone. For an object that is
// kept and made anew in place (a pooled subtree), so it needs no new slot when it comes back.
Id Renew(Id id);
// The next Register of an object at the address this slot names takes the slot back (the renewed handle
// of a kept component about to be constructed again in its own memory).
void Reserve(Id id);
Object* Resolve(Id id);
// The target even while it waits for the end of the frame; for the engine's own destruction queue.
Object* ResolveDoomed(Id id);
}  // namespace handles

namespace detail {
// A kept subtree of a pooled template, marked for destruction as one: what lies in it reads as marked without
// a walk over it. A nested subtree names the one it was built or moved into.
struct DoomGroup {
  // Groups of this thread marked now: while there are none, which is nearly always, nothing looks at one.
  static inline thread_local int marked = 0;
  bool doomed = false;
  DoomGroup* outer = nullptr;

  DoomGroup() = default;
  DoomGroup(const DoomGroup&) = delete;
  DoomGroup& operator=(const DoomGroup&) = delete;
  ~DoomGroup() { Mark(false); }
  void Mark(bool value) {
    if (doomed == value) return;
    doomed = value;
    marked += value ? 1 : -1;
  }
  bool Doomed() const {
    for (const DoomGroup* g = this; g; g = g->outer) {
      if (g->doomed) return true;
    }
    return false;
  }
};
}  // namespace detail

// Base of everything that can be referred to weakly.
class Object {
 public:
  Object() : id_(handles::Register(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { handles::Release(id_); }
  handles::Id HandleId() const { return id_; }
  // Marked for destruction, itself or with the kept subtree it lies in.
  bool destroyPending() const {
    return destroyPending_ || (detail::DoomGroup::marked > 0 && group_ && group_->Doomed());
  }

  // Scene objects and components come and go by the hundred with every layout: they are carved from
  // pooled blocks by size instead of one malloc each (see ObjectPool.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);

 protected:
  // Marked for destruction (it goes at the end of the frame): its handles no longer resolve.
  bool destroyPending_ = false;

 private:
  friend class Scene;  // a kept subtree renews its handles when it is put away
  friend class GameObject;
  handles::Id id_;
  detail::DoomGroup* group_ = nullptr;  // the kept subtree it lies in, if any
};

// A weak reference: Get() is null once the target is gone or marked for destruction. Compares by identity.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->HandleId() : handles::Id{}) {}
  T* Get() const { return id_.index ? static_cast<T*>(handles::Resolve(id_)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return id_.index == 0; }  // never set, as opposed to "set but gone"
  void Reset() { id_ = {}; }
  bool operator==(const Ref& other) const { return id_ == other.id_; }
  bool operator==(const T* other) const { return *this == Ref(const_cast<T*>(other)); }
  handles::Id Id() const { return id_; }

 private:
  handles::Id id_{};
};

}  // namespace engine
