#pragma once
// Sole ownership of one heap object, for the engine's object tree (an object's children and components,
// a scene's roots and routines): what std::unique_ptr does there, without <memory> in every header that
// holds such a list. The type must be complete where an Owned of it is destroyed or reset.
#include <cstddef>
#include <type_traits>

namespace engine {

template <typename T>
class Owned {
 public:
  Owned() = default;
  Owned(std::nullptr_t) {}
  explicit Owned(T* target) : target_(target) {}
  Owned(Owned&& other) noexcept : target_(other.release()) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> Owned(Owned<U>&& other)
  noexcept : target_(other.release()) {}
  // Takes over from another sole owner that frees with plain delete (a std::unique_ptr<T> handed over as
  // an rvalue), so an interface can take one without <memory> in its header.
  template <typename P>
  requires(!std::is_lvalue_reference_v<P> && requires(P & p) { static_cast<T*>(p.release()); })
      Owned(P&& owner)
  noexcept : target_(owner.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  T* get() const { return target_; }
  T* operator->() const { return target_; }
  T& operator*() const { return *target_; }
  explicit operator bool() const { return target_ != nullptr; }
  bool operator==(std::nullptr_t) const { return target_ == nullptr; }

  T* release() {
    T* target = target_;
    target_ = nullptr;
    return target;
  }
  void reset(T* target = nullptr) {
    static_assert(sizeof(T) > 0, "the owned type must be complete where it is freed");
    T* old = target_;
    target_ = target;
    delete old;
  }

 private:
  T* target_ = nullptr;
};

}  // namespace engine
