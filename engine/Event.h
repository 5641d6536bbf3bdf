#pragma once
// Ordered listener lists. Listeners run in the order added; one removed during a raise does not run later
// in that raise; one added during a raise runs from the next raise on.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/Action.h"

namespace engine {

template <typename... Args>
class Event {
 public:
  using Listener = Action<Args...>;

  void AddListener(const Listener& listener) {
    if (listener) entries_.push_back({++serial_, listener});
  }
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Listener>) Listener AddListener(F&& fn) {
    Listener l = Listener::From(std::forward<F>(fn));
    AddListener(l);
    return l;
  }
  // Removes the most recently added matching listener, as a multicast delegate does.
  void RemoveListener(const Listener& listener) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->listener == listener) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  void RemoveAllListeners() { entries_.clear(); }
  size_t Count() const { return entries_.size(); }
  bool Contains(const Listener& listener) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.listener == listener; });
  }

  void Invoke(Args... args) {
    if (entries_.empty()) return;
    std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (!StillThere(e.serial)) continue;
      e.listener(args...);
    }
  }

 private:
  struct Entry {
    uint64_t serial;
    Listener listener;
  };
  bool StillThere(uint64_t serial) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.serial == serial; });
  }
  std::vector<Entry> entries_;
  uint64_t serial_ = 0;
};

// The event of a control (a button's click, a toggle's value change). Listeners set by the scene assembly
// and listeners added by code are kept apart: RemoveAllListeners clears only the code-added ones, so
// re-wiring a control in code never loses what the scene connected.
template <typename... Args>
class ControlEvent {
 public:
  using Listener = Action<Args...>;

  void AddSceneListener(const Listener& l) { scene_.AddListener(l); }
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Listener>) void AddSceneListener(F&& fn) {
    scene_.AddListener(std::forward<F>(fn));
  }
  void AddListener(const Listener& l) { code_.AddListener(l); }
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Listener>) Listener AddListener(F&& fn) {
    return code_.AddListener(std::forward<F>(fn));
  }
  void RemoveListener(const Listener& l) { code_.RemoveListener(l); }
  void RemoveAllListeners() { code_.RemoveAllListeners(); }
  size_t CodeListenerCount() const { return code_.Count(); }
  size_t SceneListenerCount() const { return scene_.Count(); }

  // Scene listeners first, then code listeners.
  void Invoke(Args... args) {
    scene_.Invoke(args...);
    code_.Invoke(args...);
  }

 private:
  Event<Args...> scene_;
  Event<Args...> code_;
};

}  // namespace engine
