#pragma once
// Timed routines as C++20 coroutines. A routine is owned by a component; starting it runs its first step
// at once, inside the starting call, up to its first wait. The scene resumes waiting routines once a frame,
// after the Update calls, in start order. A stop takes effect at the routine's next wait: the step that
// is running (even one that deactivates or destroys its own object) runs to its end. Destroying the owner,
// or an object the routine was tied to when it started, stops it in the Destroy call, and the locals of
// a stopped routine are destroyed with it (so a guard in it gives back what it holds).
#include <cstdint>

#include "engine/Coroutine.h"
#include "engine/Function.h"

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double target = 0;   // game or real time to resume at
    int yieldFrame = 0;  // frame in which the routine went to sleep
    Function<bool()> condition;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.Release()) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.Release();
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

// Identifies a started routine for StopRoutine; 0 is "none".
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

namespace detail {
void MarkWait(Routine::promise_type& p, WaitKind kind, double target, Function<bool()> condition = {});
}

// co_await NextFrame{};  resumes in the next frame
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::MarkWait(h.promise(), WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

// co_await WaitSeconds(0.1f);  N seconds of scaled game time
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await WaitRealSeconds(1.0f);  N seconds of unscaled time
struct WaitRealSeconds {
  explicit WaitRealSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await WaitUntil([&] { return done; });  tested once a frame, from the next frame on
struct WaitUntil {
  explicit WaitUntil(Function<bool()> c) : condition(static_cast<Function<bool()>&&>(c)) {}
  Function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::MarkWait(h.promise(), WaitKind::Until, 0, static_cast<Function<bool()>&&>(condition));
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
