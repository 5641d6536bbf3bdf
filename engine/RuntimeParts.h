#pragma once
// The parts a Runtime owns, in the order it makes them (and the reverse of the order it drops them).
// For the engine's own sources: game code goes through the static facades.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/AudioMixer.h"
#include "engine/Handle.h"
#include "engine/Jobs.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Runtime.h"

namespace engine {

class Camera;
class DevConsole;
class IAnalytics;
class IJobRunner;
class IRealtimeDatabase;
class LocalAnalytics;
class PreferencesStore;
class Scene;
class ScrollRect;
struct Settings;

namespace detail {

struct SettingsPart {
  std::unique_ptr<Settings> value;  // made unconfigured on first use
  bool installed = false;
};

struct TimePart {
  double delta = 0;
  double unscaledDelta = 0;
  double time = 0;
  double realtime = 0;
  int frameCount = 0;
  float timeScale = 1.0f;
};

struct PointerPart {
  Vector2 position;
  bool held = false;
  bool down = false;  // this frame
  bool up = false;    // this frame
  float scroll = 0;
  bool back = false;  // this frame
};

struct ScreenPart {
  int width = 1080;
  int height = 1920;
  float dpiScale = 1.0f;
  float insets[4] = {0, 0, 0, 0};  // left, top, right, bottom, pixels
};

struct PlatformPart {
  IPlatform* platform = nullptr;  // not owned: the installed backend
  IAudioBackend* audio = nullptr;
  int developmentOverride = -1;  // -1: as built
  std::string dataPath = ".";
};

// The default job runner's sliced jobs, oldest first, and the budget the current frame has used.
struct SlicesPart {
  std::deque<std::function<Slice(uint64_t)>> queue;
  uint64_t budget = 0;  // 0: Jobs::kFrameBudget
  int frame = -1;
  uint64_t used = 0;
};

struct SceneEntry {
  std::string name;
  std::function<void(Scene&)> builder;
};

struct ScenePart {
  std::map<int, SceneEntry> registry;
  Scene* current = nullptr;  // owned; stays visible while it is torn down
  int pending = -1;
  bool hasPending = false;
  bool inFrame = false;
};

struct HandleSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
  bool doomed = false;
};

struct HandlePart {
  std::vector<HandleSlot> slots = std::vector<HandleSlot>(1);  // slot 0 stays the null handle
  std::vector<uint32_t> free;
  std::size_t Live() const { return slots.size() - 1 - free.size(); }
};

// Free lists of the object pool by size class (ObjectPool.cpp); the blocks behind them go back to the
// process when the runtime ends with no object left in them.
struct PoolPart {
  static constexpr std::size_t kClasses = 64;
  void* free[kClasses] = {};
  char* cursor = nullptr;
  std::size_t left = 0;
  std::vector<void*> blocks;
};

struct DragPart {
  Ref<ScrollRect> scroll;
  Vector2 start, last;
  bool dragging = false;
};

struct ClipPart {
  std::map<std::string, float> lengths;
  std::set<std::string> warned;
};

struct AdsPart;
struct AdsPartDeleter {
  void operator()(AdsPart* part) const;  // AdNetworks.cpp
};

struct DocumentsPart;
struct DocumentsPartDeleter {
  void operator()(DocumentsPart* part) const;  // DocumentDatabase.cpp
};

struct RuntimeParts {
  SettingsPart settings;
  std::unique_ptr<PreferencesStore> prefs;  // made in memory on first use when none is set
  TimePart time;
  RandomGenerator random;
  PointerPart input;
  ScreenPart screen;
  PlatformPart platform;
  ScenePart scenes;
  HandlePart handles;
  PoolPart pool;
  DragPart drag;
  std::vector<Camera*> cameras;  // enabled, for scenes run outside the scene manager
  ClipPart clips;
  AudioMixer mixer;
  std::unique_ptr<IJobRunner> jobs;
  SlicesPart slices;
  std::unique_ptr<IRealtimeDatabase> realtime;
  std::unique_ptr<AdsPart, AdsPartDeleter> ads;
  // The document-database client.
  std::unique_ptr<DocumentsPart, DocumentsPartDeleter> documents;
  IAnalytics* analytics = nullptr;  // not owned; null: the local one
  std::unique_ptr<LocalAnalytics> localAnalytics;
  DevConsole* console = nullptr;  // owned, and a log sink while it lives

  RuntimeParts();
  ~RuntimeParts();
};

inline RuntimeParts& Parts() {
  return Runtime::CurrentParts();
}

// Teardown steps that belong to a part's own source file.
void TearDownScenes(RuntimeParts& parts);  // SceneManager.cpp
void ReleasePool(RuntimeParts& parts);     // ObjectPool.cpp
Settings UnconfiguredSettings();           // Settings.cpp

}  // namespace detail
}  // namespace engine
