// The solver over the whole level table: deciding every level (with a solution, and the extra cell
// where the board needs it) and finding every level's fewest moves. The boards are dealt once, outside
// the timing; the levels are shared out over the given number of worker threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// The largest board's solution as the level start's plain search finds it (not shortened), decided once.
const std::vector<velmora::rules::Move>& LargestBoardLine() {
  static const std::vector<velmora::rules::Move> line = [] {
    velmora::solver::Limits plain;
    plain.shorten = false;
    return velmora::solver::Decide(Dealt()[300], plain).moves;
  }();
  return line;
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

// The fewest moves of one level's board as played (the extra cell where it needs one): 340 is the
// largest search of the table, 448 (no covers) the widest last plateau of equal estimates.
void BM_OptimalLevel(benchmark::State& state) {
  velmora::rules::Board board = Dealt()[static_cast<size_t>(state.range(0) - 1)];
  if (!velmora::solver::Decide(board).solved()) board = velmora::rules::WithExtraCell(board);
  uint64_t states = 0;
  for (auto _ : state) states = velmora::solver::SolveOptimal(board).states;
  state.counters["states"] = static_cast<double>(states);
}

}  // namespace

BENCHMARK(BM_OptimalLevel)->Arg(340)->Arg(448)->Unit(benchmark::kMillisecond);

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

// The largest board (level 301, 15 cells of 6) after the first move of its shortened solution (the
// move the hint shows first).
velmora::rules::Board LargestAfterLanding(benchmark::State& state) {
  velmora::rules::Board board = Dealt()[300];
  const velmora::solver::Result plan = velmora::solver::Decide(board);
  if (!plan.solved() || plan.moves.empty())
    state.SkipWithError("level 301 has no solution");
  else
    velmora::rules::ApplyMove(board, plan.moves[0]);
  return board;
}

// The check the hint runs after a move's prisoners have landed, as the game runs it: with what the
// layout's check at its start proved (a fresh memory each time, filled outside the timing). The move
// played is not on the solution that check found, so this one searches until it joins it.
void BM_CheckAfterLandingLargestBoard(benchmark::State& state) {
  const velmora::rules::Board start = Dealt()[300];
  const velmora::rules::Board board = LargestAfterLanding(state);
  uint64_t states = 0, lost = 0, won = 0;
  for (auto _ : state) {
    velmora::solver::CheckMemory memory;
    if (!velmora::solver::Check(start, memory).solved()) return state.SkipWithError("level 301 lost");
    lost = memory.LostPositions();
    won = memory.WonPositions();
    const auto t0 = std::chrono::steady_clock::now();
    const velmora::solver::Result r = velmora::solver::Check(board, memory);
    const auto t1 = std::chrono::steady_clock::now();
    if (!r.solved()) return state.SkipWithError("level 301 lost after a landing");
    states = r.states;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["states"] = static_cast<double>(states);
  // What the level start's check left in the memory: positions proven lost, and won.
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["won"] = static_cast<double>(won);
}

// A landing off that solution: the first move from the start (in cell order) whose board the level
// start's check did not see, so the check searches until it meets a known position or a win.
void BM_CheckOffTheLineLargestBoard(benchmark::State& state) {
  const velmora::rules::Board start = Dealt()[300];
  velmora::rules::Board board;
  {
    velmora::solver::CheckMemory memory;
    velmora::solver::Check(start, memory);
    const int n = static_cast<int>(start.cells.size());
    bool found = false;
    for (int from = 0; from < n && !found; ++from) {
      for (int to = 0; to < n && !found; ++to) {
        board = start;
        if (!velmora::rules::ApplyMove(board, {from, to})) continue;
        velmora::solver::CheckMemory probe;
        velmora::solver::Check(start, probe);
        found = velmora::solver::Check(board, probe).states > 1;
      }
    }
    if (!found) return state.SkipWithError("every landing is on the solution");
  }
  uint64_t states = 0;
  for (auto _ : state) {
    velmora::solver::CheckMemory memory;
    velmora::solver::Check(start, memory);
    const auto t0 = std::chrono::steady_clock::now();
    const velmora::solver::Result r = velmora::solver::Check(board, memory);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(r.outcome);
    states = r.states;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["states"] = static_cast<double>(states);
}

// Every landing the player could make on the largest board, from each position of the solution the
// level start's check found: the mean time of a check (and the slowest, in the counter) with that memory.
void BM_CheckEveryLandingLargestBoard(benchmark::State& state) {
  const velmora::rules::Board start = Dealt()[300];
  const std::vector<velmora::rules::Move> line = LargestBoardLine();
  double slowest = 0;
  size_t landings = 0;
  uint64_t states = 0, most = 0;
  for (auto _ : state) {
    double total = 0;
    landings = 0;
    states = 0;
    velmora::rules::Board at = start;
    for (const velmora::rules::Move& played : line) {
      const int n = static_cast<int>(at.cells.size());
      for (int from = 0; from < n; ++from) {
        for (int to = 0; to < n; ++to) {
          velmora::rules::Board board = at;
          if (!velmora::rules::ApplyMove(board, {from, to})) continue;
          velmora::solver::CheckMemory memory;
          velmora::solver::Check(start, memory);
          const auto t0 = std::chrono::steady_clock::now();
          const velmora::solver::Result r = velmora::solver::Check(board, memory);
          const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
          benchmark::DoNotOptimize(r.outcome);
          states += r.states;
          most = std::max(most, r.states);
          total += t;
          slowest = std::max(slowest, t);
          ++landings;
        }
      }
      velmora::rules::ApplyMove(at, played);
    }
    state.SetIterationTime(total / static_cast<double>(landings));
  }
  state.counters["landings"] = static_cast<double>(landings);
  state.counters["slowest_us"] = slowest * 1e6;
  state.counters["mean_states"] = static_cast<double>(states) / static_cast<double>(landings);
  state.counters["most_states"] = static_cast<double>(most);
}

// The same board searched plainly, nothing remembered: whether it can be won (Plain), and with the
// shortened solution the hint shows (Decide).
void AfterLandingPlain(benchmark::State& state, bool shorten) {
  const velmora::rules::Board board = LargestAfterLanding(state);
  velmora::solver::Limits limits;
  limits.shorten = shorten;
  uint64_t states = 0;
  for (auto _ : state) {
    const velmora::solver::Result r = velmora::solver::Decide(board, limits);
    states = r.states;
    benchmark::DoNotOptimize(r.moves.data());
  }
  state.counters["states"] = static_cast<double>(states);
}

}  // namespace

BENCHMARK(BM_DecideLevel1)->Unit(benchmark::kMicrosecond);
void BM_CheckAfterLandingLargestBoardPlain(benchmark::State& state) {
  AfterLandingPlain(state, false);
}
void BM_DecideAfterLandingLargestBoard(benchmark::State& state) {
  AfterLandingPlain(state, true);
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
// A landing on that board as the game checks it: its start proven lost, every board after it is known.
void BM_CheckAfterLandingUnwinnableBoard(benchmark::State& state) {
  const velmora::solver::Board& start = Dealt()[286];
  velmora::solver::Board board = start;
  for (int from = 0; from < static_cast<int>(board.cells.size()); ++from) {
    bool moved = false;
    for (int to = 0; to < static_cast<int>(board.cells.size()) && !moved; ++to)
      moved = velmora::rules::ApplyMove(board, {from, to});
    if (moved) break;
  }
  uint64_t states = 0;
  for (auto _ : state) {
    velmora::solver::CheckMemory memory;
    velmora::solver::Check(start, memory);
    const auto t0 = std::chrono::steady_clock::now();
    const velmora::solver::Result r = velmora::solver::Check(board, memory);
    const auto t1 = std::chrono::steady_clock::now();
    if (r.outcome != velmora::solver::Outcome::Unsolvable) return state.SkipWithError("level 287 can be won");
    states = r.states;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_CheckAfterLandingLargestBoard)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckOffTheLineLargestBoard)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckEveryLandingLargestBoard)->UseManualTime()->Iterations(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckAfterLandingLargestBoardPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckUnwinnableBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckAfterLandingUnwinnableBoard)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecideAfterLandingLargestBoard)->Unit(benchmark::kMicrosecond);

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The frame's budget of the browser's and headless's job runner, in positions.
constexpr uint64_t kSlice = 512;

// Every landing from each position of the largest board's solution, each check run a frame's budget
// at a time (the player moved before anything was checked ahead): the slowest slice, the most frames
// a check took, and the mean time of a whole check.
void BM_CheckSlicedEveryLandingLargestBoard(benchmark::State& state) {
  const velmora::rules::Board start = Dealt()[300];
  const std::vector<velmora::rules::Move> line = LargestBoardLine();
  double slowest = 0;
  uint64_t frames = 0;
  size_t landings = 0;
  for (auto _ : state) {
    double total = 0;
    landings = 0;
    velmora::rules::Board at = start;
    for (const velmora::rules::Move& played : line) {
      const int n = static_cast<int>(at.cells.size());
      for (int from = 0; from < n; ++from) {
        for (int to = 0; to < n; ++to) {
          velmora::rules::Board board = at;
          if (!velmora::rules::ApplyMove(board, {from, to})) continue;
          velmora::solver::CheckMemory memory;
          velmora::solver::Check(start, memory);
          velmora::solver::CheckRun run(board, memory);
          uint64_t slices = 0;
          bool done = false;
          while (!done) {
            const auto t0 = Clock::now();
            done = run.Run(kSlice);
            const double t = Since(t0);
            slowest = std::max(slowest, t);
            total += t;
            ++slices;
          }
          frames = std::max(frames, slices);
          ++landings;
        }
      }
      velmora::rules::ApplyMove(at, played);
    }
    state.SetIterationTime(total / static_cast<double>(landings));
  }
  state.counters["landings"] = static_cast<double>(landings);
  state.counters["slowest_slice_us"] = slowest * 1e6;
  state.counters["most_frames"] = static_cast<double>(frames);
}

// The play along the largest board's solution as the game checks it: the level start's check, then at
// each position the look-ahead over every board one move on (a frame's budget at a time, timed per
// slice), then every landing the player could make from there, checked with that memory (timed). The
// iteration time is the mean landing check; the counters give the slowest landing, the slowest slice
// of the look-ahead, and the most frames and positions one look-ahead took.
void BM_CheckAheadLargestBoard(benchmark::State& state) {
  const velmora::rules::Board start = Dealt()[300];
  const std::vector<velmora::rules::Move> line = LargestBoardLine();
  double slowestLanding = 0, slowestSlice = 0;
  uint64_t mostFrames = 0, mostPositions = 0, known = 0, searched = 0;
  size_t landings = 0;
  for (auto _ : state) {
    double total = 0;
    landings = 0;
    searched = 0;
    velmora::solver::CheckMemory memory;
    velmora::solver::Check(start, memory);
    velmora::rules::Board at = start;
    for (const velmora::rules::Move& played : line) {
      velmora::solver::CheckAhead ahead(at, memory);
      uint64_t frames = 0;
      bool done = false;
      while (!done) {
        const auto t0 = Clock::now();
        done = ahead.Run(kSlice);
        slowestSlice = std::max(slowestSlice, Since(t0));
        ++frames;
      }
      mostFrames = std::max(mostFrames, frames);
      mostPositions = std::max(mostPositions, ahead.Spent());
      const int n = static_cast<int>(at.cells.size());
      for (int from = 0; from < n; ++from) {
        for (int to = 0; to < n; ++to) {
          velmora::rules::Board board = at;
          if (!velmora::rules::ApplyMove(board, {from, to})) continue;
          const auto t0 = Clock::now();
          const velmora::solver::Result r = velmora::solver::Check(board, memory);
          const double t = Since(t0);
          benchmark::DoNotOptimize(r.outcome);
          searched += r.states;
          total += t;
          slowestLanding = std::max(slowestLanding, t);
          ++landings;
        }
      }
      velmora::rules::ApplyMove(at, played);
      velmora::solver::Check(at, memory);  // the landing of the move played
    }
    known = memory.LostPositions() + memory.WonPositions();
    state.SetIterationTime(total / static_cast<double>(landings));
  }
  state.counters["landings"] = static_cast<double>(landings);
  state.counters["slowest_landing_us"] = slowestLanding * 1e6;
  state.counters["landing_states"] = static_cast<double>(searched);
  state.counters["slowest_slice_us"] = slowestSlice * 1e6;
  state.counters["most_frames"] = static_cast<double>(mostFrames);
  state.counters["most_ahead_units"] = static_cast<double>(mostPositions);
  state.counters["known_at_end"] = static_cast<double>(known);
}

}  // namespace

BENCHMARK(BM_CheckSlicedEveryLandingLargestBoard)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckAheadLargestBoard)->UseManualTime()->Iterations(2)->Unit(benchmark::kMicrosecond);
