#pragma once
// A comparable callback. Bound member functions compare equal when they name the same object and method,
// so a Subscribe/Unsubscribe pair can remove exactly what it added. Lambdas compare equal only to copies.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <typename... Args>
class Action {
 public:
  Action() = default;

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
    a.function_ = std::make_shared<std::function<void(Args...)>>(std::forward<F>(fn));
    return a;
  }

  void operator()(Args... args) const {
    if (trampoline_) {
      trampoline_(object_, args...);
    } else if (function_ && *function_) {
      (*function_)(args...);
    }
  }

  explicit operator bool() const { return trampoline_ != nullptr || (function_ && *function_); }
  bool operator==(const Action& other) const {
    if (trampoline_ || other.trampoline_) return trampoline_ == other.trampoline_ && object_ == other.object_;
    return function_ == other.function_;
  }
  const void* Target() const { return object_; }

 private:
  template <typename T, auto Method>
  static void Trampoline(void* object, Args... args) {
    (static_cast<T*>(object)->*Method)(args...);
  }

  void* object_ = nullptr;
  void (*trampoline_)(void*, Args...) = nullptr;
  std::shared_ptr<std::function<void(Args...)>> function_;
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
      : fn_(std::forward<F>(fn)) {}
  OnceCallback(OnceCallback&& other) noexcept : fn_(std::exchange(other.fn_, nullptr)) {}
  OnceCallback& operator=(OnceCallback&& other) noexcept {
    if (this != &other) fn_ = std::exchange(other.fn_, nullptr);
    return *this;
  }
  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;

  void operator()(Args... args) {
    if (!fn_) return;
    std::function<void(Args...)> fn = std::exchange(fn_, nullptr);
    fn(args...);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }

 private:
  std::function<void(Args...)> fn_;
};

}  // namespace engine
