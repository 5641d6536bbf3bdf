// Opening the level list while a level runs: 500 entries made, the old ones torn down.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "scene/SimGame.h"
#include "ui/LVLsPanel.h"

namespace {

// The game scene at level 255 with its level list opened once, so each opening below also has an old
// list to tear down, as every opening after the first does in play.
struct ListRig {
  engine::RuntimeScope runtime;  // a fresh launch each time
  std::unique_ptr<engine::HeadlessBackend> backend;
  engine::GameObject* list = nullptr;
  std::string error;

  bool Start() {
    engine::PlayerPrefs::SetInt("currentLVL", 255);
    backend = std::make_unique<engine::HeadlessBackend>();
    if (!velmora::SimStart([this] { backend->Step(1); }, error)) return false;
    engine::Scene* scene = engine::SceneManager::Current();
    engine::GameObject* menu = scene->FindIncludingInactive("MenuPanel");
    list = scene->FindIncludingInactive("LevelListPanel");
    if (!menu || !list) {
      error = "the game scene has no level list";
      return false;
    }
    menu->SetActive(true);
    list->SetActive(true);
    backend->Step(1);
    return true;
  }
  bool Has500() const { return list->GetComponent<velmora::LVLsPanel>()->Elements().size() == 500; }
  // The scene goes before the backend: its teardown may still play.
  ~ListRig() { engine::SceneManager::Clear(); }
};

// The opening itself: the old entries marked for destruction and 500 new ones made.
void BM_BuildLevelList(benchmark::State& state) {
  ListRig rig;
  if (!rig.Start()) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    rig.list->SetActive(false);
    rig.backend->Step(1);
    state.ResumeTiming();
    rig.list->SetActive(true);
  }
  if (!rig.Has500()) state.SkipWithError("not 500 entries");
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_BuildLevelList)->Unit(benchmark::kMillisecond);

// The opening and the frame after it: the entries start, the old ones are freed, the list scrolls.
void BM_OpenLevelListAndRunItsFrame(benchmark::State& state) {
  ListRig rig;
  if (!rig.Start()) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    rig.list->SetActive(false);
    state.ResumeTiming();
    rig.list->SetActive(true);
    rig.backend->Step(1);
  }
  if (!rig.Has500()) state.SkipWithError("not 500 entries");
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_OpenLevelListAndRunItsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
