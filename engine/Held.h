#pragma once
// A read-only pointer that also keeps its target alive: assigned from a std::shared_ptr (or any owner
// with get()), it holds a copy of that owner for as long as it points there. For components that are
// handed data shared by the scene: a std::shared_ptr member would put <memory> in their header.
// Reading it is a plain pointer.
#include <cstddef>
#include <type_traits>

#include "engine/Owned.h"

namespace engine {

namespace detail {
struct HeldOwner {
  virtual ~HeldOwner() = default;
};
template <typename P>
struct HeldOwnerOf final : HeldOwner {
  explicit HeldOwnerOf(const P& p) : owner(p) {}
  P owner;
};
}  // namespace detail

template <typename T>
class Held {
 public:
  Held() = default;
  Held(std::nullptr_t) {}
  template <typename P>
  requires(!std::is_same_v<P, Held> && requires(const P& p) { static_cast<const T*>(p.get()); })
      Held(const P& owner)  // NOLINT: takes a shared pointer as one
      : target_(owner.get()), owner_(target_ ? new detail::HeldOwnerOf<P>(owner) : nullptr) {}
  Held(Held&& other) noexcept
      : target_(other.target_), owner_(static_cast<Owned<detail::HeldOwner>&&>(other.owner_)) {
    other.target_ = nullptr;
  }
  Held& operator=(Held&& other) noexcept {
    if (this != &other) {
      owner_ = static_cast<Owned<detail::HeldOwner>&&>(other.owner_);
      target_ = other.target_;
      other.target_ = nullptr;
    }
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  template <typename P>
  requires(!std::is_same_v<P, Held> && requires(const P& p) { static_cast<const T*>(p.get()); }) Held&
  operator=(const P& owner) {
    return *this = Held(owner);
  }
  Held& operator=(std::nullptr_t) {
    owner_.reset();
    target_ = nullptr;
    return *this;
  }

  const T* get() const { return target_; }
  const T* operator->() const { return target_; }
  const T& operator*() const { return *target_; }
  explicit operator bool() const { return target_ != nullptr; }

 private:
  const T* target_ = nullptr;
  Owned<detail::HeldOwner> owner_;
};

}  // namespace engine
