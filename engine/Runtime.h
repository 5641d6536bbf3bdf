#pragma once
// Everything the engine keeps between calls lives in one Runtime: the settings, the preferences store,
// time, random numbers, input and screen, the scene manager with the handles and the object pool, cameras,
// clips, the mixer, the job runner and the outside services. The static facades (Time, PlayerPrefs,
// SceneManager, RealtimeDatabase, ...) read and write the runtime that is current on the calling thread.
//
// A program, a test or a tool starts with one line:
//
//   engine::RuntimeScope runtime({.dataFolder = dir, .prefsPath = dir + "/prefs.sqlite"});
//
// The scope makes a fresh runtime current and, when it ends, tears it down and puts back the one that was
// current before, so scopes nest. With no scope on a thread, a process-wide runtime is used (made on first
// use, kept to exit). A backend (headless, SDL, the browser) is installed into a runtime with
// InstallBackend; the game's own registries live in typed slots, torn down with the runtime.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class IPlatform;
class IAudioBackend;

namespace detail {
struct RuntimeParts;
}

struct RuntimeOptions {
  // Where local files go (Application::dataPath()); empty keeps ".".
  std::string dataFolder{};
  // The preferences file; empty, or ":memory:", keeps the store in memory. A file that cannot be opened
  // falls back to memory as PreferencesStore::Open does, and says so in the log.
  std::string prefsPath{};
  // The shipped settings defaults to read at start (Settings::LoadAtStart, with the data folder's
  // settings.json and the environment over it); empty leaves the settings unconfigured.
  std::string settingsFile{};
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of the calling thread: the innermost scope's, else the process-wide one.
  static Runtime& Current() {
    Runtime* current = tCurrent;
    return current ? *current : Fallback();
  }
  // Makes `runtime` current on this thread without owning it (a worker thread that serves it); returns
  // the one that was current. Null goes back to the process-wide runtime.
  static Runtime* BindThread(Runtime* runtime);

  const RuntimeOptions& options() const { return options_; }

  // The one place a backend goes: it becomes the platform (URLs, quit, vibration) and the audio output
  // until it is uninstalled. Either may be null. Installing again replaces the previous backend.
  void InstallBackend(IPlatform* platform, IAudioBackend* audio);
  void UninstallBackend(IPlatform* platform, IAudioBackend* audio);  // only if they are still the ones

  // A typed slot for a registry of the game: made on first use, destroyed at teardown after the scene and
  // before the services, newest first.
  template <typename T>
  T& Slot() {
    const std::size_t index = SlotIndex<T>();
    if (index >= slots_.size() || !slots_[index].object) {
      return *static_cast<T*>(Fill(index, new T(), [](void* p) { delete static_cast<T*>(p); }));
    }
    return *static_cast<T*>(slots_[index].object);
  }
  // Runs at teardown, right after the scene is gone, newest first.
  void AtTeardown(std::function<void()> hook);

  // The engine's own parts; for the engine's sources (engine/RuntimeParts.h).
  detail::RuntimeParts& parts() { return *parts_; }
  // The current runtime's parts in one thread-local load: every facade call and weak-handle lookup goes
  // through here.
  static detail::RuntimeParts& CurrentParts() {
    detail::RuntimeParts* parts = tParts;
    return parts ? *parts : Fallback().parts();
  }

 private:
  struct SlotEntry {
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
    std::size_t order = 0;
  };
  template <typename T>
  static std::size_t SlotIndex() {
    static const std::size_t index = NewSlotIndex();
    return index;
  }
  static std::size_t NewSlotIndex();
  static Runtime& Fallback();
  void* Fill(std::size_t index, void* object, void (*destroy)(void*));
  void TearDown();

  static constinit thread_local Runtime* tCurrent;
  static constinit thread_local detail::RuntimeParts* tParts;  // tCurrent's, kept beside it
  friend class RuntimeScope;

  RuntimeOptions options_;
  std::unique_ptr<detail::RuntimeParts> parts_;
  std::vector<SlotEntry> slots_;
  std::size_t slotsMade_ = 0;
  std::size_t slotOrder_ = 0;
  std::vector<std::function<void()>> teardown_;
};

// Makes a runtime current for as long as it lives: a fresh one from options, or one that already exists
// (not owned). Scopes nest; each puts back what was current before it.
class RuntimeScope {
 public:
  explicit RuntimeScope(RuntimeOptions options = {});
  explicit RuntimeScope(Runtime& existing);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

  Runtime& runtime() { return *runtime_; }
  Runtime* operator->() { return runtime_; }

 private:
  std::unique_ptr<Runtime> owned_;
  Runtime* runtime_;
  Runtime* previous_;
};

}  // namespace engine
