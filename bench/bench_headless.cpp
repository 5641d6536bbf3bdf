// The headless game on the largest board (15 cells of 6): one frame as velmora-sim runs it, the draw list
// when something reads it, laying a level out, and frames with the level list open and after it closed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "engine/DrawList.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Jobs.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "scene/HeadlessGame.h"
#include "solver/Solver.h"

namespace {

constexpr int kLargestBoardLevel = 301;  // a level of the last difficulty band: 15 cells of 6

// The game scene at the largest board, the splash gone and nothing moving.
struct HeadlessBoard {
  engine::RuntimeScope runtime;  // a fresh launch each time
  std::unique_ptr<engine::HeadlessBackend> backend;
  velmora::BottleFactory* factory = nullptr;
  std::string error;

  explicit HeadlessBoard(int level = kLargestBoardLevel) {
    engine::PlayerPrefs::SetInt("currentLVL", level);
    backend = std::make_unique<engine::HeadlessBackend>();
    if (!velmora::SimStart([this] { backend->Step(1); }, error)) return;
    backend->Step(300);  // the splash goes
    factory = engine::SceneManager::Current()->FindObjectOfType<velmora::BottleFactory>();
    if (!factory || factory->Bottles().size() != 15) error = "the board is not 15 cells";
  }
  engine::Scene& scene() const { return *engine::SceneManager::Current(); }
  // The scene goes before the backend: its teardown may still play.
  ~HeadlessBoard() { engine::SceneManager::Clear(); }
};

// What velmora-sim pays for each frame between commands.
void BM_HeadlessFrameLargestBoard(benchmark::State& state) {
  HeadlessBoard board;
  if (!board.error.empty()) return state.SkipWithError(board.error.c_str());
  for (auto _ : state) board.backend->Step(1);
}
BENCHMARK(BM_HeadlessFrameLargestBoard)->Unit(benchmark::kMicrosecond);

// The draw list a dump or a test reads, built from the headless scene.
void BM_BuildDrawListHeadless(benchmark::State& state) {
  HeadlessBoard board;
  if (!board.error.empty()) return state.SkipWithError(board.error.c_str());
  size_t items = 0;
  std::vector<engine::DrawItem> list;  // kept from frame to frame, as the backends keep theirs
  for (auto _ : state) {
    engine::BuildDrawList(board.scene(), list);
    items = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildDrawListHeadless)->Unit(benchmark::kMicrosecond);

// Laying out a level of the largest band, as a restart of the layout or the next level does: the old
// cells are marked for destruction and fifteen new ones with their prisoners are made.
void BM_LevelSetUpLargestBand(benchmark::State& state) {
  HeadlessBoard board;
  if (!board.error.empty()) return state.SkipWithError(board.error.c_str());
  for (auto _ : state) {
    board.factory->SetLVL(false);
    state.PauseTiming();
    board.backend->Step(1);  // the old cells go, the new ones start
    state.ResumeTiming();
  }
  if (board.factory->Bottles().size() != 15) state.SkipWithError("the board is not 15 cells");
}
BENCHMARK(BM_LevelSetUpLargestBand)->Unit(benchmark::kMicrosecond);

// The same with the frame after it, where the old cells are freed and the new ones start.
void BM_LevelSetUpLargestBandWithItsFrame(benchmark::State& state) {
  HeadlessBoard board;
  if (!board.error.empty()) return state.SkipWithError(board.error.c_str());
  for (auto _ : state) {
    board.factory->SetLVL(false);
    board.backend->Step(1);
  }
}
BENCHMARK(BM_LevelSetUpLargestBandWithItsFrame)->Unit(benchmark::kMicrosecond);

engine::GameObject* OpenLevelList(HeadlessBoard& board) {
  engine::GameObject* menu = board.scene().FindIncludingInactive("MenuPanel");
  engine::GameObject* list = board.scene().FindIncludingInactive("LevelListPanel");
  if (!menu || !list) return nullptr;
  menu->SetActive(true);
  list->SetActive(true);
  board.backend->Step(2);  // the entries start and the list scrolls to the current level
  return list;
}

// A frame while the 500 entries of the level list are shown.
void BM_HeadlessFrameLevelListOpen(benchmark::State& state) {
  HeadlessBoard board;
  if (!board.error.empty()) return state.SkipWithError(board.error.c_str());
  if (!OpenLevelList(board)) return state.SkipWithError("the game scene has no level list");
  for (auto _ : state) board.backend->Step(1);
}
BENCHMARK(BM_HeadlessFrameLevelListOpen)->Unit(benchmark::kMicrosecond);

// A frame after the level list was opened and closed again: whatever it leaves behind.
void BM_HeadlessFrameAfterLevelListClosed(benchmark::State& state) {
  HeadlessBoard board;
  if (!board.error.empty()) return state.SkipWithError(board.error.c_str());
  engine::GameObject* list = OpenLevelList(board);
  if (!list) return state.SkipWithError("the game scene has no level list");
  list->SetActive(false);
  board.scene().FindIncludingInactive("MenuPanel")->SetActive(false);
  board.backend->Step(2);
  for (auto _ : state) board.backend->Step(1);
}
BENCHMARK(BM_HeadlessFrameAfterLevelListClosed)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The frames of a landing on the largest board as the game checks it: the level laid out and its start
// checked, then after `range(0)` frames (0: at once, while the boards one move on are still being
// checked ahead; 120: two seconds later, when they all are) the player plays a move that loses the
// level. Every frame from the move until its check has answered (and a second after) is timed; the
// iteration's time is the longest of them.
void BM_LandingFramesLargestBoard(benchmark::State& state) {
  const int think = static_cast<int>(state.range(0));
  double longest = 0;
  for (auto _ : state) {
    engine::RuntimeScope runtime;
    engine::PlayerPrefs::SetInt("currentLVL", kLargestBoardLevel);
    engine::PlayerPrefs::SetString("login", "bench");  // no login form over the board
    auto backend = std::make_unique<engine::HeadlessBackend>();
    std::string error;
    if (!velmora::SimStart([&] { backend->Step(1); }, error)) return state.SkipWithError(error.c_str());
    // Until the level start's check has been handed over (the splash gone).
    for (int i = 0; i < 600 && engine::Jobs::SlicedPending() == 0; ++i) backend->Step(1);
    backend->Step(think);
    auto* factory = engine::SceneManager::Current()->FindObjectOfType<velmora::BottleFactory>();
    velmora::rules::Board board;
    if (!factory || !factory->ReadBoard(*velmora::ColorGenerator::colorGenerator(), board))
      return state.SkipWithError("no board");
    velmora::rules::Move lose{-1, -1};
    for (int from = 0; from < 15 && lose.from < 0; ++from) {
      for (int to = 0; to < 15 && lose.from < 0; ++to) {
        velmora::rules::Board next = board;
        if (!velmora::rules::ApplyMove(next, {from, to})) continue;
        if (velmora::solver::Decide(next, {.shorten = false}).outcome == velmora::solver::Outcome::Unsolvable)
          lose = {from, to};
      }
    }
    if (lose.from < 0) return state.SkipWithError("no losing move");
    double slowest = 0;
    auto timed = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      backend->Step(1);
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      slowest = std::max(slowest, t);
    };
    for (int cell : {lose.from, lose.to}) {
      engine::Vector2 at;
      if (!velmora::SimBottleScreenPoint(cell, at, error)) return state.SkipWithError(error.c_str());
      backend->TapScreen(at);
      timed();
    }
    for (int i = 0; i < 60 * 3; ++i) timed();
    state.SetIterationTime(slowest);
    longest = std::max(longest, slowest);
    engine::SceneManager::Clear();
  }
  state.counters["longest_us"] = longest * 1e6;
}
BENCHMARK(BM_LandingFramesLargestBoard)
    ->Arg(0)
    ->Arg(120)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
