// The solver over the whole level table: deciding every level (with a solution, and the extra cell
// where the board needs it) and finding every level's fewest moves. The boards are dealt once, outside
// the timing; the levels are shared out over the given number of worker threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "scene/LevelBoards.h"
#include "solver/Solver.h"

namespace {

const std::vector<velmora::rules::Board>& Dealt() {
  static const std::vector<velmora::rules::Board> boards = [] {
    std::vector<velmora::rules::Board> out(500);
    std::string error;
    for (int level = 1; level <= 500; ++level)
      velmora::DealtBoard(level, out[static_cast<size_t>(level - 1)], error);
    return out;
  }();
  return boards;
}

void AllLevels(benchmark::State& state, bool optimal) {
  const auto& boards = Dealt();
  const int threads = static_cast<int>(state.range(0));
  uint64_t states = 0;
  for (auto _ : state) {
    std::atomic<int> next{0};
    std::atomic<uint64_t> seen{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (int k = next++; k < 500; k = next++) {
          const velmora::LevelReport r = velmora::ReportBoard(k + 1, boards[static_cast<size_t>(k)], optimal);
          seen += r.states;
          if (!r.solvableWithExtra) std::abort();  // every level can be won
        }
      });
    }
    for (auto& t : pool) t.join();
    states = seen;
  }
  state.counters["states"] = static_cast<double>(states);
}

void BM_DecideAllLevels(benchmark::State& state) {
  AllLevels(state, false);
}
void BM_OptimalAllLevels(benchmark::State& state) {
  AllLevels(state, true);
}

}  // namespace

BENCHMARK(BM_DecideAllLevels)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimalAllLevels)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {

// Deciding level 1 as dealt: a handful of states, so what is left is the fixed cost of a search.
void BM_DecideLevel1(benchmark::State& state) {
  const velmora::rules::Board& board = Dealt()[0];
  uint64_t states = 0;
  for (auto _ : state) {
    const velmora::solver::Result r = velmora::solver::Decide(board);
    states = r.states;
    benchmark::DoNotOptimize(r.moves.data());
  }
  state.counters["states"] = static_cast<double>(states);
}

// The check the hint runs after a move's prisoners have landed: can the board still be won? The
// largest board (level 301, 15 cells of 6) after the first move of its solution, asked as the hint asks
// it (no shortened solution); BM_DecideAfterLandingLargestBoard asks for the shortened solution too.
void CheckAfterLanding(benchmark::State& state, bool shorten) {
  velmora::rules::Board board = Dealt()[300];
  const velmora::solver::Result plan = velmora::solver::Decide(board);
  if (!plan.solved() || plan.moves.empty()) return state.SkipWithError("level 301 has no solution");
  velmora::rules::ApplyMove(board, plan.moves[0]);
  uint64_t states = 0;
  for (auto _ : state) {
    const velmora::solver::Result r = velmora::solver::Decide(board);
    states = r.states;
    benchmark::DoNotOptimize(r.moves.data());
  }
  state.counters["states"] = static_cast<double>(states);
}

}  // namespace

BENCHMARK(BM_DecideLevel1)->Unit(benchmark::kMicrosecond);
void BM_CheckAfterLandingLargestBoard(benchmark::State& state) {
  CheckAfterLanding(state, false);
}
void BM_DecideAfterLandingLargestBoard(benchmark::State& state) {
  CheckAfterLanding(state, true);
}
// The same check on a board that cannot be won (level 287 as dealt): the search has to see every
// position it can reach (4101), so this is the check's worst case on the levels as dealt.
void BM_CheckUnwinnableBoard(benchmark::State& state) {
  const velmora::solver::Board& board = Dealt()[286];
  velmora::solver::Limits limits;
  limits.shorten = false;
  uint64_t states = 0;
  for (auto _ : state) {
    const velmora::solver::Result r = velmora::solver::Decide(board, limits);
    if (r.outcome != velmora::solver::Outcome::Unsolvable) return state.SkipWithError("level 287 can be won");
    states = r.states;
  }
  state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_CheckAfterLandingLargestBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckUnwinnableBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecideAfterLandingLargestBoard)->Unit(benchmark::kMicrosecond);
