#pragma once
// A copyable callable for the engine's interfaces (templates, wait conditions, callbacks), in place of
// std::function: that header costs every file that includes a component tens of thousands of lines, this
// one only <type_traits>. Small callables (a pointer or two of captures) live inside the object; larger
// ones on the heap. Calling an empty one does nothing and returns a default value.
#include <cstddef>
#include <new>
#include <type_traits>

namespace engine {

template <typename Signature>
class Function;

template <typename R, typename... Args>
class Function<R(Args...)> {
 public:
  Function() = default;
  Function(std::nullptr_t) {}
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Function> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) Function(F&& fn) {
    using Fn = std::decay_t<F>;
    // A null function pointer, or an empty callable wrapper, makes an empty one, as with std::function.
    // A function named directly is never null.
    if constexpr (!std::is_function_v<std::remove_reference_t<F>> && !std::is_empty_v<Fn> &&
                  requires(const Fn& f) { static_cast<bool>(f); }) {
      if (!static_cast<bool>(fn)) return;
    }
    if constexpr (kFits<Fn>) {
      callable_ = ::new (static_cast<void*>(buffer_)) Model<Fn>(static_cast<F&&>(fn));
    } else {
      callable_ = new Model<Fn>(static_cast<F&&>(fn));
    }
  }
  Function(const Function& other) { CopyFrom(other); }
  Function(Function&& other) noexcept { MoveFrom(other); }
  Function& operator=(const Function& other) {
    if (this != &other) {
      Function copy(other);
      Reset();
      MoveFrom(copy);
    }
    return *this;
  }
  Function& operator=(Function&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  Function& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  ~Function() { Reset(); }

  R operator()(Args... args) const {
    if (!callable_) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R{};
      }
    }
    return callable_->Call(static_cast<Args&&>(args)...);
  }
  explicit operator bool() const { return callable_ != nullptr; }
  bool operator==(std::nullptr_t) const { return callable_ == nullptr; }

 private:
  static constexpr std::size_t kBufferBytes = 3 * sizeof(void*);
  struct Callable {
    virtual ~Callable() = default;
    virtual R Call(Args... args) = 0;
    virtual Callable* CopyTo(void* buffer) const = 0;  // into buffer when it fits there, else the heap
    virtual Callable* MoveTo(void* buffer) = 0;        // only for one that lives in a buffer
  };
  template <typename Fn>
  struct Model final : Callable {
    template <typename G>
    explicit Model(G&& g) : fn(static_cast<G&&>(g)) {}
    R Call(Args... args) override {
      if constexpr (std::is_void_v<R>) {
        fn(static_cast<Args&&>(args)...);
      } else {
        return fn(static_cast<Args&&>(args)...);
      }
    }
    Callable* CopyTo(void* buffer) const override {
      if constexpr (kFits<Fn>) {
        return ::new (buffer) Model(fn);
      } else {
        return new Model(fn);
      }
    }
    Callable* MoveTo(void* buffer) override {
      if constexpr (kFits<Fn>) {
        return ::new (buffer) Model(static_cast<Fn&&>(fn));
      } else {
        return this;
      }
    }
    Fn fn;
  };
  template <typename Fn>
  static constexpr bool kFits =
      sizeof(Model<Fn>) <= kBufferBytes &&
      alignof(Model<Fn>) <= alignof(void*) && std::is_nothrow_move_constructible_v<Fn>;

  bool Inline() const { return static_cast<const void*>(callable_) == static_cast<const void*>(buffer_); }
  void CopyFrom(const Function& other) {
    if (other.callable_) callable_ = other.callable_->CopyTo(buffer_);
  }
  void MoveFrom(Function& other) {
    if (!other.callable_) return;
    if (other.Inline()) {
      callable_ = other.callable_->MoveTo(buffer_);
      other.Reset();
    } else {
      callable_ = other.callable_;
      other.callable_ = nullptr;
    }
  }
  void Reset() {
    if (!callable_) return;
    if (Inline()) {
      callable_->~Callable();
    } else {
      delete callable_;
    }
    callable_ = nullptr;
  }

  Callable* callable_ = nullptr;
  alignas(void*) unsigned char buffer_[kBufferBytes];
};

}  // namespace engine
