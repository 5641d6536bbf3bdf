// The check after a landing with what earlier checks proved: its answer against the plain search on
// boards along and off every level's solution, with returns to earlier boards as an undo or a restart
// makes them, the extra cell added and covers uncovered on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/Board.h"
#include "scene/LevelBoards.h"
#include "solver/Solver.h"

namespace {

using velmora::rules::Board;
using velmora::rules::Move;
namespace solver = velmora::solver;

Board Dealt(int level) {
  Board board;
  std::string error;
  EXPECT_TRUE(velmora::DealtBoard(level, board, error)) << level << ": " << error;
  return board;
}

std::vector<Move> Allowed(const Board& board) {
  std::vector<Move> out;
  const int n = static_cast<int>(board.cells.size());
  for (int from = 0; from < n; ++from) {
    for (int to = 0; to < n; ++to) {
      if (velmora::rules::MoveAllowed(board, {from, to})) out.push_back({from, to});
    }
  }
  return out;
}

// The plain search's answer, with nothing remembered.
solver::Outcome Plain(const Board& board) {
  solver::Limits limits;
  limits.shorten = false;
  return solver::Decide(board, limits).outcome;
}

struct Checker {
  explicit Checker(size_t room = solver::CheckMemory::kRoom) : memory(room) {}
  solver::CheckMemory memory;
  int level = 0;
  int checks = 0;
  int lost = 0;

  void Agree(const Board& board, const char* where, size_t step) {
    const solver::Outcome want = Plain(board);
    const solver::Result got = solver::Check(board, memory);
    ++checks;
    if (want == solver::Outcome::Unsolvable) ++lost;
    ASSERT_NE(want, solver::Outcome::GaveUp);
    EXPECT_EQ(got.outcome, want) << "level " << level << ", " << where << " at step " << step;
  }
};

// A small deterministic generator, so a failure names a walk that can be run again.
struct Walk {
  uint64_t s;
  uint32_t Next(uint32_t n) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((s >> 33) % n);
  }
};

}  // namespace

// Every level: its start, each position of its solution in turn with one move off it from there, and
// back to the start now and then (a restart reads the same board with the memory of the play before).
TEST(CheckMemory, AgreesWithThePlainSearchAlongAndOffEverySolution) {
  int checks = 0, lost = 0;
  for (int level = 1; level <= 500; ++level) {
    Checker c;
    c.level = level;
    const Board start = Dealt(level);
    c.Agree(start, "start", 0);
    const solver::Result plan = solver::Decide(start);
    ASSERT_TRUE(plan.solved() || plan.outcome == solver::Outcome::Unsolvable) << level;
    Board board = plan.solved() ? start : velmora::rules::WithExtraCell(start);
    std::vector<Move> moves = plan.moves;
    if (!plan.solved()) {
      const solver::Result withExtra = solver::Decide(board);
      ASSERT_TRUE(withExtra.solved()) << level;
      moves = withExtra.moves;
      c.Agree(board, "extra cell added", 0);
    }
    // Levels past the first fifty every fifth one step by step; the others at a few places.
    const size_t stride = level <= 50 || level % 5 == 0 ? 1 : moves.size() / 4 + 1;
    for (size_t i = 0; i < moves.size(); ++i) {
      if (i % stride == 0) {
        c.Agree(board, "on the solution", i);
        const std::vector<Move> other = Allowed(board);
        for (const Move& m : other) {
          if (m == moves[i]) continue;
          Board off = board;
          velmora::rules::ApplyMove(off, m);
          c.Agree(off, "off the solution", i);
          break;
        }
        if (i % (3 * stride) == 0) c.Agree(start, "back at the start", i);
      }
      ASSERT_TRUE(velmora::rules::ApplyMove(board, moves[i])) << level;
    }
    EXPECT_TRUE(velmora::rules::IsWon(board)) << level;
    checks += c.checks;
    lost += c.lost;
  }
  // The walk must have met lost boards as well as winnable ones, or it proves little.
  EXPECT_GT(lost, 0);
  EXPECT_GT(checks, 3000);
}

// Random play with undos on a spread of levels: the boards off every solution, where lost positions
// pile up in the memory and later checks meet them. The memory starts small, so it grows (a little with
// each position added) while the walk goes on.
TEST(CheckMemory, AgreesWithThePlainSearchInRandomPlayWithUndos) {
  int lost = 0;
  for (int level = 2; level <= 500; level += 7) {
    Checker c(64);
    c.level = level;
    Walk walk{static_cast<uint64_t>(level)};
    std::vector<Board> history{Dealt(level)};
    bool extra = false;
    for (size_t step = 0; step < 100; ++step) {
      const uint32_t roll = walk.Next(10);
      if (roll < 2 && history.size() > 1) {
        history.pop_back();  // undo
      } else if (roll == 2 && history.size() > 1) {
        history.resize(1);  // restart
      } else if (roll == 3 && !extra) {
        extra = true;
        history.push_back(velmora::rules::WithExtraCell(history.back()));
      } else {
        const std::vector<Move> allowed = Allowed(history.back());
        if (allowed.empty()) {
          history.resize(1);
        } else {
          Board next = history.back();
          velmora::rules::ApplyMove(next, allowed[walk.Next(static_cast<uint32_t>(allowed.size()))]);
          history.push_back(next);
        }
      }
      c.Agree(history.back(), "random play", step);
    }
    lost += c.lost;
  }
  EXPECT_GT(lost, 0);
}

// What it keeps: a lost board's positions answer the next check from memory; a board of another shape
// (the extra cell) is searched as new and answered right; a cleared memory searches again.
TEST(CheckMemory, RemembersLostPositionsAndTheSolutionPerPosition) {
  const Board lostBoard = Dealt(287);
  ASSERT_EQ(Plain(lostBoard), solver::Outcome::Unsolvable);
  solver::CheckMemory memory;
  const solver::Result first = solver::Check(lostBoard, memory);
  EXPECT_EQ(first.outcome, solver::Outcome::Unsolvable);
  EXPECT_EQ(memory.LostPositions(), first.states);
  const solver::Result again = solver::Check(lostBoard, memory);
  EXPECT_EQ(again.outcome, solver::Outcome::Unsolvable);
  EXPECT_EQ(again.states, 0u) << "answered from memory";
  // Any position reached from it is lost too, and known.
  for (const Move& m : Allowed(lostBoard)) {
    Board next = lostBoard;
    velmora::rules::ApplyMove(next, m);
    EXPECT_EQ(solver::Check(next, memory).states, 0u);
  }
  // The extra cell: another board altogether, which can be won.
  const Board extra = velmora::rules::WithExtraCell(lostBoard);
  EXPECT_EQ(solver::Check(extra, memory).outcome, solver::Outcome::Solved);
  EXPECT_GT(memory.WonPositions(), 1u);
  // Back to the lost board (an undo of the added cell is not possible, but a restart deals it again).
  EXPECT_EQ(solver::Check(lostBoard, memory).outcome, solver::Outcome::Unsolvable);

  // Along the solution every check answers from the line.
  const Board start = Dealt(301);
  solver::CheckMemory line;
  ASSERT_EQ(solver::Check(start, line).outcome, solver::Outcome::Solved);
  Board board = start;
  const solver::Result plan = solver::Decide(start, {.shorten = false});
  for (const Move& m : plan.moves) {
    ASSERT_TRUE(velmora::rules::ApplyMove(board, m));
    const solver::Result r = solver::Check(board, line);
    EXPECT_EQ(r.outcome, solver::Outcome::Solved);
    EXPECT_LE(r.states, 1u);
  }
  line.Clear();
  EXPECT_EQ(line.WonPositions(), 0u);
  EXPECT_GT(solver::Check(start, line).states, 1u);
}

namespace {

// A board `steps` moves along the level's plain solution, then `off` (when set) instead of the next,
// or else the `nth` move allowed there (in cell order) that is not the solution's.
struct Place {
  const char* what;
  int level;
  bool extra;  // the extra cell added at the start
  size_t steps;
  Move off;
  int nth = -1;
};

Board At(const Place& place) {
  Board board = Dealt(place.level);
  if (place.extra) board = velmora::rules::WithExtraCell(board);
  const std::vector<Move> line = solver::Decide(board, {.shorten = false}).moves;
  for (size_t i = 0; i < place.steps && i < line.size(); ++i) velmora::rules::ApplyMove(board, line[i]);
  if (place.off.from >= 0) {
    EXPECT_TRUE(velmora::rules::ApplyMove(board, place.off)) << place.what;
  }
  if (place.nth >= 0) {
    std::vector<Move> other = Allowed(board);
    if (place.steps < line.size()) std::erase(other, line[place.steps]);
    EXPECT_LT(static_cast<size_t>(place.nth), other.size()) << place.what;
    if (static_cast<size_t>(place.nth) < other.size())
      velmora::rules::ApplyMove(board, other[static_cast<size_t>(place.nth)]);
  }
  return board;
}

}  // namespace

// A table of positions, each checked three ways against the plain search: with a new memory, with what
// the level start's check proved, and again at once (answered from memory, nothing searched).
TEST(CheckMemory, ATableOfPositionsAgreesFreshPrimedAndFromMemory) {
  const Place places[] = {
      {"level 1 start", 1, false, 0, {}},
      {"largest board start", 301, false, 0, {}},
      {"largest board on its solution", 301, false, 20, {}},
      {"largest board off its solution, a run into an empty cell, still won", 301, false, 0, {1, 13}},
      {"largest board off its solution, a run into an empty cell, lost", 301, false, 0, {6, 13}},
      {"largest board off its solution further on", 301, false, 30, {}, 0},
      {"largest board off its solution near its end", 301, false, 60, {}, 1},
      {"lost as dealt", 287, false, 0, {}},
      {"lost as dealt, one move on", 287, false, 0, {}, 0},
      {"lost as dealt, the extra cell added", 287, true, 0, {}},
      {"lost as dealt, with the extra cell along its solution", 287, true, 10, {}},
      {"a level with covers, start", 5, false, 0, {}},
      {"a level with covers, covers uncovered on the way", 5, false, 6, {}},
      {"a level with covers, off its solution", 5, false, 3, {}, 0},
      {"a large level with covers", 400, false, 15, {}},
      {"another lost level with the extra cell", 346, true, 0, {}},
  };
  int lost = 0;
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    const Board start = place.extra ? velmora::rules::WithExtraCell(Dealt(place.level)) : Dealt(place.level);
    Board board = At(place);
    const solver::Outcome want = Plain(board);
    ASSERT_NE(want, solver::Outcome::GaveUp);
    if (want == solver::Outcome::Unsolvable) ++lost;
    solver::CheckMemory fresh;
    EXPECT_EQ(solver::Check(board, fresh).outcome, want);
    solver::CheckMemory primed;
    ASSERT_NE(solver::Check(start, primed).outcome, solver::Outcome::GaveUp);
    EXPECT_EQ(solver::Check(board, primed).outcome, want);
    const solver::Result again = solver::Check(board, primed);
    EXPECT_EQ(again.outcome, want);
    EXPECT_EQ(again.states, 0u) << "answered from memory";
    // Every board one move on, with what those checks proved.
    for (const Move& m : Allowed(board)) {
      Board next = board;
      velmora::rules::ApplyMove(next, m);
      EXPECT_EQ(solver::Check(next, primed).outcome, Plain(next)) << m.from << "->" << m.to;
    }
  }
  EXPECT_GE(lost, 3);
}

// A search that gives up (a state limit, a cancel) keeps only what it proved: the next check answers as
// the plain search does.
TEST(CheckMemory, AGivenUpCheckLeavesOnlyProvenFacts) {
  for (int level : {287, 301}) {
    SCOPED_TRACE(level);
    const Board board = Dealt(level);
    solver::CheckMemory memory;
    for (uint64_t limit : {50u, 400u, 2000u}) {
      solver::Limits limits;
      limits.maxStates = limit;
      EXPECT_EQ(solver::Check(board, memory, limits).outcome, solver::Outcome::GaveUp);
    }
    EXPECT_EQ(solver::Check(board, memory).outcome, Plain(board));
    for (const Move& m : Allowed(board)) {
      Board next = board;
      velmora::rules::ApplyMove(next, m);
      EXPECT_EQ(solver::Check(next, memory).outcome, Plain(next)) << m.from << "->" << m.to;
    }
  }
}

namespace {

// The boards a test of the slices walks: the start, the first few boards one move on, a board along the
// solution and one with the extra cell (another shape).
std::vector<Board> Around(int level) {
  const Board start = Dealt(level);
  std::vector<Board> out{start};
  const std::vector<Move> allowed = Allowed(start);
  for (size_t i = 0; i < allowed.size() && i < 3; ++i) {
    Board next = start;
    velmora::rules::ApplyMove(next, allowed[i]);
    out.push_back(next);
  }
  const std::vector<Move> line = solver::Decide(start, {.shorten = false}).moves;
  Board along = start;
  for (size_t i = 0; i < line.size() / 2; ++i) velmora::rules::ApplyMove(along, line[i]);
  out.push_back(along);
  out.push_back(velmora::rules::WithExtraCell(start));
  return out;
}

}  // namespace

// A check run a slice at a time answers as the whole check does, whatever the slice, also when other
// checks use the memory between two of its slices (for a board of the same shape or of another, which
// empties it). No slice looks at more positions than its budget.
TEST(CheckMemory, ACheckInSlicesAgreesWhateverTheSlices) {
  int sliced = 0;
  for (int level : {5, 35, 150, 287, 301, 400}) {
    SCOPED_TRACE(level);
    const std::vector<Board> boards = Around(level);
    std::vector<solver::Outcome> want;
    for (const Board& b : boards) want.push_back(Plain(b));
    for (uint64_t budget : {1u, 5u, 64u, 512u}) {
      SCOPED_TRACE(budget);
      solver::CheckMemory memory(64);
      for (size_t i = 0; i < boards.size(); ++i) {
        solver::CheckRun run(boards[i], memory);
        uint64_t slices = 0;
        for (bool done = false; !done; ++slices) {
          const uint64_t before = run.Spent();
          done = run.Run(budget);
          EXPECT_LE(run.Spent() - before, budget);
          // Now and then another check in between: a board further on, or the one with the extra cell.
          if (slices % 3 == 2) solver::Check(boards[(i + 1 + slices / 3) % boards.size()], memory);
        }
        EXPECT_EQ(run.result().outcome, want[i]) << "board " << i;
        if (slices > 1) ++sliced;
      }
    }
  }
  EXPECT_GT(sliced, 20) << "the boards must need several slices, or this proves little";
}

// Looking ahead from a board (a slice at a time) leaves every board one move on answered from the
// memory, and right; along the largest board's solution, on a lost board and on one with covers.
TEST(CheckMemory, LookingAheadLeavesEveryBoardOneMoveOnKnown) {
  struct Case {
    int level;
    size_t steps;  // along the plain solution first
  };
  for (const Case& c : {Case{35, 0}, Case{287, 0}, Case{301, 0}, Case{301, 25}, Case{400, 10}}) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.steps);
    const Board start = Dealt(c.level);
    solver::CheckMemory memory(64);
    ASSERT_NE(solver::Check(start, memory).outcome, solver::Outcome::GaveUp);
    Board board = start;
    const std::vector<Move> line = solver::Decide(start, {.shorten = false}).moves;
    for (size_t i = 0; i < c.steps && i < line.size(); ++i) {
      velmora::rules::ApplyMove(board, line[i]);
      solver::Check(board, memory);  // the landing's own check
    }
    solver::CheckAhead ahead(board, memory);
    int slices = 0;
    while (!ahead.Run(512)) ++slices;
    EXPECT_TRUE(ahead.Done());
    EXPECT_TRUE(ahead.Run(512)) << "nothing more to do";
    for (const Move& m : Allowed(board)) {
      Board next = board;
      velmora::rules::ApplyMove(next, m);
      const solver::Result r = solver::Check(next, memory);
      EXPECT_EQ(r.outcome, Plain(next)) << m.from << "->" << m.to;
      EXPECT_LE(r.states, 1u) << m.from << "->" << m.to << " was not known";
    }
  }
  // A cancelled look-ahead stops at its next slice.
  const Board start = Dealt(301);
  solver::CheckMemory memory;
  std::atomic<bool> cancel{false};
  solver::Limits limits;
  limits.cancel = &cancel;
  solver::CheckAhead ahead(start, memory, limits);
  EXPECT_FALSE(ahead.Run(64));
  cancel = true;
  EXPECT_TRUE(ahead.Run(64));
  EXPECT_TRUE(ahead.Done());
}
