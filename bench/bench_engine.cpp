/*
 * Times three engine paths: running routines to their end, raising an event, and resolving weak
 * handles. Setup before a benchmark's loop is not timed, but the routine benchmark builds its
 * scene inside the loop, so each iteration also pays for making and tearing it down.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

class Host : public engine::Component {};

engine::Routine WaitOneFrame(int* finished) {
  co_await engine::NextFrame{};
  ++*finished;
}

// Many short-lived routines at once: a full board of prisoners each waiting out a frame.
void BM_StartAndResume10000Routines(benchmark::State& state) {
  constexpr int kRoutines = 10000;
  for (auto _ : state) {
    engine::Time::Reset();
    engine::Scene scene;
    Host* host = scene.CreateObject("Host")->AddComponent<Host>();
    int finished = 0;
    for (int i = 0; i < kRoutines; ++i) host->StartRoutine(WaitOneFrame(&finished));
    int frames = 0;
    // The cap of ten frames makes a routine that never finishes end in the error below and not in
    // an endless loop.
    while (scene.RunningRoutineCount() > 0 && frames < 10) {
      scene.Frame(engine::Time::kFixedStep);
      ++frames;
    }
    if (finished != kRoutines) state.SkipWithError("not every routine finished");
    benchmark::DoNotOptimize(finished);
  }
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_StartAndResume10000Routines)->Unit(benchmark::kMillisecond);

void BM_RaiseEventWith100Listeners(benchmark::State& state) {
  engine::Event<int> event;
  long long sum = 0;
  // With i from 0 to 99, one Invoke adds 100 * v + 4950 to sum: the first, with v = 1, adds 5050.
  for (int i = 0; i < 100; ++i) event.AddListener([&sum, i](int v) { sum += v + i; });
  int value = 0;
  for (auto _ : state) {
    event.Invoke(++value);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RaiseEventWith100Listeners);

// Resolving weak handles, as every Ref<T> dereference does: 1000 live components read round robin, and
// the same number of handles whose targets are gone.
void BM_RefGet(benchmark::State& state) {
  engine::Scene scene;
  std::vector<engine::Ref<Host>> refs;
  for (int i = 0; i < 1000; ++i) refs.emplace_back(scene.CreateObject("Host")->AddComponent<Host>());
  if (state.range(0) == 1) {
    for (auto& ref : refs) scene.Destroy(ref->gameObject());
    // Run before the timing starts, so that the destroyed objects are gone when the loop reads
    // their handles.
    scene.Frame(engine::Time::kFixedStep);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(refs[i].Get());
    i = i + 1 == refs.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_RefGet)->Arg(0)->Arg(1)->ArgName("gone");

}  // namespace
