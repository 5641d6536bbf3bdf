#include "engine/Runtime.h"

#include <atomic>

#include "engine/Application.h"
#include "engine/Jobs.h"
#include "engine/Log.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/RuntimeParts.h"
#include "engine/Settings.h"
#include "engine/services/Analytics.h"
#include "engine/services/DevConsole.h"
#include "engine/services/RealtimeDatabase.h"

namespace engine {

namespace detail {
RuntimeParts::RuntimeParts() = default;
RuntimeParts::~RuntimeParts() = default;
}  // namespace detail

constinit thread_local Runtime* Runtime::tCurrent = nullptr;
constinit thread_local detail::RuntimeParts* Runtime::tParts = nullptr;

Runtime& Runtime::Fallback() {
  // Kept to exit: code that runs without a scope (static initialisers, a thread nobody bound) and the
  // log may still reach it while the process ends.
  static Runtime* fallback = new Runtime();
  return *fallback;
}

Runtime* Runtime::BindThread(Runtime* runtime) {
  Runtime* previous = tCurrent;
  tCurrent = runtime;
  tParts = runtime ? runtime->parts_.get() : nullptr;
  return previous;
}

std::size_t Runtime::NewSlotIndex() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)), parts_(new detail::RuntimeParts()) {
  // The options are applied with this runtime current, so the facades reach its parts; whatever was
  // current goes back afterwards.
  Runtime* previous = BindThread(this);
  if (!options_.dataFolder.empty()) Application::SetDataPath(options_.dataFolder);
  if (!options_.prefsPath.empty() && options_.prefsPath != ":memory:") {
    PlayerPrefs::Use(PreferencesStore::Open(options_.prefsPath));
  }
  if (!options_.settingsFile.empty()) Settings::LoadAtStart(options_.settingsFile);
  BindThread(previous);
}

Runtime::~Runtime() {
  Runtime* previous = BindThread(this);
  TearDown();
  BindThread(previous == this ? nullptr : previous);
}

void Runtime::TearDown() {
  detail::RuntimeParts& p = *parts_;
  // 1. The scene: its teardown may still play, log, write preferences or ask the services.
  detail::TearDownScenes(p);
  // 2. The game's registries, newest first: hooks, then slots.
  while (!teardown_.empty()) {
    std::function<void()> hook = std::move(teardown_.back());
    teardown_.pop_back();
    if (hook) hook();
  }
  while (slotsMade_ > 0) {
    // Newest first: the slot with the highest order.
    SlotEntry* newest = nullptr;
    for (SlotEntry& s : slots_) {
      if (s.object && (!newest || s.order > newest->order)) newest = &s;
    }
    if (!newest) break;
    void* object = newest->object;
    newest->object = nullptr;
    --slotsMade_;
    newest->destroy(object);
  }
  // 3. Jobs: the worker finishes its running job and drops the rest.
  p.jobs.reset();
  p.slices.queue.clear();
  // 4. Network workers.
  p.realtime.reset();
  p.ads.reset();
  p.documents.reset();
  // 5. The store, written out before it closes.
  if (p.prefs) {
    p.prefs->Save();
    p.prefs.reset();
  }
  if (p.console) {
    Debug::RemoveSink(p.console);
    delete p.console;
    p.console = nullptr;
  }
  detail::ReleasePool(p);
}

void* Runtime::Fill(std::size_t index, void* object, void (*destroy)(void*)) {
  if (index >= slots_.size()) slots_.resize(index + 1);
  slots_[index] = {object, destroy, ++slotOrder_};
  ++slotsMade_;
  return object;
}

void Runtime::AtTeardown(std::function<void()> hook) {
  teardown_.push_back(std::move(hook));
}

void Runtime::InstallBackend(IPlatform* platform, IAudioBackend* audio) {
  parts_->platform.platform = platform;
  parts_->platform.audio = audio;
}

void Runtime::UninstallBackend(IPlatform* platform, IAudioBackend* audio) {
  if (parts_->platform.platform == platform) parts_->platform.platform = nullptr;
  if (parts_->platform.audio == audio) parts_->platform.audio = nullptr;
}

RuntimeScope::RuntimeScope(RuntimeOptions options)
    : owned_(std::make_unique<Runtime>(std::move(options))),
      runtime_(owned_.get()),
      previous_(Runtime::BindThread(runtime_)) {}

RuntimeScope::RuntimeScope(Runtime& existing)
    : runtime_(&existing), previous_(Runtime::BindThread(runtime_)) {}

RuntimeScope::~RuntimeScope() {
  if (owned_) {
    owned_.reset();  // torn down while still current
  }
  Runtime::BindThread(previous_);
}

}  // namespace engine
