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

const std::vector<velmora::solver::Board>& Dealt() {
  static const std::vector<velmora::solver::Board> boards = [] {
    std::vector<velmora::solver::Board> out(500);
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
