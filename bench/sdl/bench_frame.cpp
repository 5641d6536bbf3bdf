// What one frame of the window costs on the largest board (15 cells of 6, six prisoners in flight): the
// draw list, software rendering at 540 x 960, presenting; and the start-up time to the first frame.
// Runs offscreen with the software renderer, so the figures compare between machines without a GPU.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/Element.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/DrawList.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlSprites.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"
#include "presentation/PathMaker.h"
#include "scene/Scenes.h"

namespace {

constexpr int kLargestBoardLevel = 301;  // a level of the last difficulty band: 15 cells of 6
constexpr int kInFlight = 6;

engine::SdlOptions Options() {
  engine::SdlOptions options;
  options.width = 540;
  options.height = 960;
  options.spritesFolder = std::string(VELMORA_GENERATED_DIR) + "/sprites";
  options.soundsFolder = std::string(VELMORA_GENERATED_DIR) + "/sounds";
  options.fontFile = std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf";
  options.vsync = false;
  options.audio = false;
  options.hidden = true;
  return options;
}

// In a fresh runtime, with the backend installed.
void FreshLaunch(int level) {
  if (level > 1) engine::PlayerPrefs::SetInt("currentLVL", level);
  velmora::RegisterScenes();
  engine::SceneManager::LoadNow(0);
}

velmora::BottleFactory* Board() {
  engine::Scene* scene = engine::SceneManager::Current();
  velmora::BottleFactory* f = scene ? scene->FindObjectOfType<velmora::BottleFactory>() : nullptr;
  return f && !f->Bottles().empty() ? f : nullptr;
}

// The largest board after the splash, with six prisoners sent across to the empty cells and caught
// mid-flight. The frame benchmarks draw this same frame again and again.
struct LargestBoard {
  engine::RuntimeScope runtime;
  std::unique_ptr<engine::SdlBackend> backend;
  std::string error;
  int flying = 0;

  LargestBoard() {
    backend = std::make_unique<engine::SdlBackend>(Options());
    if (!backend->ok()) {
      error = "no offscreen window";
      return;
    }
    FreshLaunch(kLargestBoardLevel);
    for (int i = 0; i < 600 && !Board(); ++i) backend->StepFrame();
    velmora::BottleFactory* factory = Board();
    if (!factory) {
      error = "the board was not laid out";
      return;
    }
    for (int i = 0; i < 300; ++i) backend->StepFrame();  // the splash goes
    // The login form shows at every launch until a login is registered; a player at the board has put
    // it away ("Later").
    if (engine::GameObject* later = engine::SceneManager::Current()->Find("LoginLater")) {
      if (auto* button = later->GetComponent<engine::Button>()) button->Press();
      backend->StepFrame();
    }
    std::vector<velmora::Bottle*> bottles = factory->Bottles();
    if (bottles.size() != 15 || bottles[0]->Elements().size() != 6) {
      error = "level " + std::to_string(kLargestBoardLevel) + " is not 15 cells of 6";
      return;
    }
    auto* paths = engine::SceneManager::Current()->FindObjectOfType<velmora::PathMaker>();
    if (!paths) {
      error = "no path maker";
      return;
    }
    velmora::Element* landing = bottles.back()->Elements().front();  // the last cells start empty
    std::vector<engine::GameObject*> sent;
    for (size_t b = 0; b < bottles.size() && static_cast<int>(sent.size()) < kInFlight; ++b) {
      velmora::Element* top = bottles[b]->Elements().back();
      velmora::ElementDraw* draw = top->DrawElement();
      if (!draw) continue;
      top->Move(paths->MakePath(top, landing), [] {});
      sent.push_back(draw->gameObject());
    }
    for (int i = 0; i < 8; ++i) backend->StepFrame();  // well into the first leg
    for (engine::GameObject* o : sent) flying += velmora::ElementsMovement::IsFlying(o) ? 1 : 0;
    if (flying != kInFlight) error = "only " + std::to_string(flying) + " prisoners are in flight";
  }
  ~LargestBoard() { engine::SceneManager::Clear(); }
};

LargestBoard& Shared() {
  static LargestBoard* board = new LargestBoard();  // torn down in main, before SDL goes
  return *board;
}
LargestBoard* gBoard = nullptr;

void BM_StartupToFirstFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double boardSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    engine::RuntimeScope runtime;
    engine::SdlBackend backend(Options());
    if (!backend.ok()) {
      state.SkipWithError("no offscreen window");
      break;
    }
    FreshLaunch(1);
    backend.StepFrame();
    const double first = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < 600 && !Board(); ++i) backend.StepFrame();
    boardSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(first);
    engine::SceneManager::Clear();
  }
  state.counters["board_laid_out_ms"] =
      benchmark::Counter(boardSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BuildDrawListLargestBoard(benchmark::State& state) {
  LargestBoard& board = Shared();
  gBoard = &board;
  if (!board.error.empty()) {
    state.SkipWithError(board.error.c_str());
    return;
  }
  size_t items = 0;
  std::vector<engine::DrawItem> list;  // kept from frame to frame, as the backend keeps its own
  for (auto _ : state) {
    engine::BuildDrawList(*engine::SceneManager::Current(), list);
    items = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildDrawListLargestBoard)->Unit(benchmark::kMicrosecond);

// Draw list plus software rendering of the whole frame, not presented.
void BM_RenderLargestBoard(benchmark::State& state) {
  LargestBoard& board = Shared();
  gBoard = &board;
  if (!board.error.empty()) {
    state.SkipWithError(board.error.c_str());
    return;
  }
  state.SetLabel(board.backend->rendererName() + " renderer");
  for (auto _ : state) board.backend->Draw();
  state.counters["items"] = static_cast<double>(board.backend->drawList().size());
  state.counters["draw_calls"] = static_cast<double>(board.backend->drawCalls());
  // The heap in use with the largest board drawn: the art's textures, the scene and the caches.
  const struct mallinfo2 heap = mallinfo2();
  state.counters["heap_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
  state.counters["textures"] = static_cast<double>(board.backend->sprites().loadedCount());
  state.counters["texture_MB"] =
      static_cast<double>(board.backend->sprites().loadedBytes()) / (1024.0 * 1024.0);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderLargestBoard)->Unit(benchmark::kMillisecond);

void BM_RenderAndPresentLargestBoard(benchmark::State& state) {
  LargestBoard& board = Shared();
  gBoard = &board;
  if (!board.error.empty()) {
    state.SkipWithError(board.error.c_str());
    return;
  }
  for (auto _ : state) {
    board.backend->Draw();
    board.backend->Present();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderAndPresentLargestBoard)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  const bool haveFolder = mkdtemp(pattern.data()) != nullptr;
  if (haveFolder) engine::Application::SetDataPath(pattern);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete gBoard;
  if (haveFolder) std::filesystem::remove_all(pattern);
  return 0;
}
