#include "engine/Routine.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // Nothing may throw across a game call; a routine that does is ended and the fault logged.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Debug::LogError(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Debug::LogError("routine ended by an exception");
  }
  wait = WaitKind::None;
}

namespace detail {
void MarkWait(Routine::promise_type& p, WaitKind kind, double target, Function<bool()> condition) {
  p.wait = kind;
  p.target = target;
  p.yieldFrame = Time::frameCount();
  p.condition = std::move(condition);
}
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
  detail::MarkWait(h.promise(), WaitKind::GameSeconds, Time::timeAsDouble() + seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  detail::MarkWait(h.promise(), WaitKind::RealSeconds, Time::realtimeAsDouble() + seconds);
}

}  // namespace engine
