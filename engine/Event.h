#pragma once
// Ordered listener lists. Listeners run in the order added; one removed during a raise does not run later
// in that raise; one added during a raise runs from the next raise on.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/Action.h"

namespace engine {

template <typename... Args>
class Event {
 public:
  using Listener = Action<Args...>;

  Event() = default;
  Event(const Event& other) : serial_(other.serial_) { Assign(other.entries_, other.size_); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      Clear();
      Assign(other.entries_, other.size_);
      serial_ = other.serial_;
    }
    return *this;
  }
  ~Event() { Clear(); }

  void AddListener(const Listener& listener) {
    if (!listener) return;
    if (size_ == capacity_) Grow();
    entries_[size_++] = Entry{++serial_, listener};
  }
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Listener>) Listener AddListener(F&& fn) {
    Listener l = Listener::From(static_cast<F&&>(fn));
    AddListener(l);
    return l;
  }
  // Removes the most recently added matching listener, as a multicast delegate does.
  void RemoveListener(const Listener& listener) {
    for (size_t i = size_; i-- > 0;) {
      if (entries_[i].listener == listener) {
        for (size_t j = i + 1; j < size_; ++j) entries_[j - 1] = entries_[j];
        entries_[--size_] = Entry{};
        return;
      }
    }
  }
  void RemoveAllListeners() { Clear(); }
  size_t Count() const { return size_; }
  bool Contains(const Listener& listener) const {
    for (size_t i = 0; i < size_; ++i) {
      if (entries_[i].listener == listener) return true;
    }
    return false;
  }

  void Invoke(Args... args) {
    if (size_ == 0) return;
    // A copy, so that listeners may add and remove listeners while it runs.
    Event snapshot(*this);
    for (size_t i = 0; i < snapshot.size_; ++i) {
      const Entry& e = snapshot.entries_[i];
      if (!StillThere(e.serial)) continue;
      e.listener(args...);
    }
  }

 private:
  struct Entry {
    uint64_t serial = 0;
    Listener listener;
  };
  bool StillThere(uint64_t serial) const {
    for (size_t i = 0; i < size_; ++i) {
      if (entries_[i].serial == serial) return true;
    }
    return false;
  }
  void Grow() {
    size_t capacity = capacity_ ? capacity_ * 2 : 4;
    Entry* grown = new Entry[capacity];
    for (size_t i = 0; i < size_; ++i) grown[i] = static_cast<Entry&&>(entries_[i]);
    delete[] entries_;
    entries_ = grown;
    capacity_ = capacity;
  }
  void Assign(const Entry* entries, size_t count) {
    if (count == 0) return;
    entries_ = new Entry[count];
    capacity_ = count;
    for (size_t i = 0; i < count; ++i) entries_[i] = entries[i];
    size_ = count;
  }
  void Clear() {
    delete[] entries_;
    entries_ = nullptr;
    size_ = capacity_ = 0;
  }

  // The listeners in the order added (a plain array: <vector> would cost every component header that
  // holds an event).
  Entry* entries_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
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
    scene_.AddListener(static_cast<F&&>(fn));
  }
  void AddListener(const Listener& l) { code_.AddListener(l); }
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Listener>) Listener AddListener(F&& fn) {
    return code_.AddListener(static_cast<F&&>(fn));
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
