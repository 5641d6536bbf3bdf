#pragma once
// A comparable callback. Bound member functions compare equal when they name the same object and method,
// so a Subscribe/Unsubscribe pair can remove exactly what it added. Lambdas compare equal only to copies.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/Function.h"

namespace engine {

template <typename... Args>
class Action {
 public:
  Action() = default;
  Action(const Action& other)
      : object_(other.object_), trampoline_(other.trampoline_), shared_(other.shared_) {
    if (shared_) __atomic_add_fetch(&shared_->refs, 1, __ATOMIC_RELAXED);
  }
  Action(Action&& other) noexcept
      : object_(other.object_), trampoline_(other.trampoline_), shared_(other.shared_) {
    other.shared_ = nullptr;
  }
  Action& operator=(Action other) noexcept {
    object_ = other.object_;
    trampoline_ = other.trampoline_;
    Shared* old = shared_;
    shared_ = other.shared_;
    other.shared_ = old;  // released with other
    return *this;
  }
  ~Action() {
    if (shared_ && __atomic_sub_fetch(&shared_->refs, 1, __ATOMIC_ACQ_REL) == 0) delete shared_;
  }

  template <auto Method, typename T>
  static Action Bind(T* object) {
    Action a;
    a.object_ = object;
    a.trampoline_ = &Trampoline<T, Method>;
    return a;
  }

  template <typename F>
  static Action From(F&& fn) {
    Action a;
    a.shared_ = new Shared{1, Function<void(Args...)>(static_cast<F&&>(fn))};
    return a;
  }

  void operator()(Args... args) const {
    if (trampoline_) {
      trampoline_(object_, args...);
    } else if (shared_) {
      shared_->fn(args...);
    }
  }

  explicit operator bool() const { return trampoline_ != nullptr || (shared_ && shared_->fn); }
  bool operator==(const Action& other) const {
    if (trampoline_ || other.trampoline_) return trampoline_ == other.trampoline_ && object_ == other.object_;
    return shared_ == other.shared_;
  }
  const void* Target() const { return object_; }

 private:
  template <typename T, auto Method>
  static void Trampoline(void* object, Args... args) {
    (static_cast<T*>(object)->*Method)(args...);
  }

  // A callable from From: shared by the copies, which compare equal to each other and to nothing else.
  struct Shared {
    long refs;
    Function<void(Args...)> fn;
  };

  void* object_ = nullptr;
  void (*trampoline_)(void*, Args...) = nullptr;
  Shared* shared_ = nullptr;
};

// A callback that runs at most once (landing callbacks, reward actions): calling it empties it before it
// runs, so a call from inside the callback, a second notification or a later call does nothing. Moving it
// moves the one run along and leaves the source empty; it cannot be copied into two.
template <typename... Args>
class OnceCallback {
 public:
  OnceCallback() = default;
  OnceCallback(std::nullptr_t) {}
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, OnceCallback> && !std::is_same_v<std::decay_t<F>, std::nullptr_t>)
      OnceCallback(F&& fn)
      : fn_(static_cast<F&&>(fn)) {}
  OnceCallback(OnceCallback&& other) noexcept : fn_(static_cast<Function<void(Args...)>&&>(other.fn_)) {}
  OnceCallback& operator=(OnceCallback&& other) noexcept {
    if (this != &other) fn_ = static_cast<Function<void(Args...)>&&>(other.fn_);
    return *this;
  }
  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;

  void operator()(Args... args) {
    if (!fn_) return;
    Function<void(Args...)> fn = static_cast<Function<void(Args...)>&&>(fn_);
    fn(args...);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }

 private:
  Function<void(Args...)> fn_;
};

}  // namespace engine
