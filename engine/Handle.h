#pragma once
// Weak handles with generations. Scene objects and components register a slot when they are made; a
// handle names (slot, generation), so a reused slot or a reused address never matches an old handle.
// An object marked for destruction reads as gone through its handles at once, as it does for finds,
// although it is freed only at the end of the frame.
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
// Marks the target as about to go: Resolve no longer finds it.
void Doom(Id id);
Object* Resolve(Id id);
// The target even while it waits for the end of the frame; for the engine's own destruction queue.
Object* ResolveDoomed(Id id);
}  // namespace handles

// Base of everything that can be referred to weakly.
class Object {
 public:
  Object() : id_(handles::Register(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { handles::Release(id_); }
  handles::Id HandleId() const { return id_; }

  // Scene objects and components come and go by the hundred with every layout: they are carved from
  // pooled blocks by size instead of one malloc each (see ObjectPool.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);

 private:
  friend class Scene;  // a kept subtree gives up its handles when it is put away and takes new ones
  handles::Id id_;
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
