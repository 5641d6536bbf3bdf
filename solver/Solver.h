#pragma once
// Deciding a board and finding its shortest solution, on canonical bit-packed states.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "rules/Board.h"

namespace velmora::solver {

using rules::Board;
using rules::Move;

struct Limits {
  // Stop after this many distinct states (0: no limit); the result then says GaveUp.
  uint64_t maxStates = 0;
  // Checked now and then; when it turns true the search stops with GaveUp.
  const std::atomic<bool>* cancel = nullptr;
  // Decide: shorten the solution found (the hint shows its first move). Off where only whether the
  // board can be won matters; the moves are then the search's own.
  bool shorten = true;
  // Decide: room in its table of seen positions before it first grows.
  size_t expectedStates = 512;
};

enum class Outcome { Solved, Unsolvable, GaveUp };

struct Result {
  Outcome outcome = Outcome::GaveUp;
  std::vector<Move> moves;  // a solution from the board given, when Solved
  uint64_t states = 0;      // distinct states seen
  bool solved() const { return outcome == Outcome::Solved; }
};

// Whether the board can be won, with one solution. Depth-first with a table of seen states and the
// moves that gather colours tried first; the solution is then shortened where a later position of it
// is one move away.
Result Decide(const Board& board, const Limits& limits = {});
// What the checks on a level have proven, kept from one check to the next: positions (by their
// canonical keys, cells in any order) from which the board cannot be won, and positions from which a
// win was found. Both are facts about a position alone, so an undo or a restart back to an earlier
// board reads them as they stand, and a board of another size or with covers uncovered simply finds
// nothing. The game starts a new one with each layout to keep it small.
class CheckMemory {
 public:
  // room: positions it holds before its table first grows (it then grows a little with each one added).
  explicit CheckMemory(size_t room = kRoom);
  ~CheckMemory();
  static constexpr size_t kRoom = size_t{1} << 15;
  CheckMemory(const CheckMemory&) = delete;
  CheckMemory& operator=(const CheckMemory&) = delete;

  void Clear();
  uint64_t LostPositions();
  uint64_t WonPositions();

  struct Tables;  // the solver's own

 private:
  friend struct MemoryAccess;
  std::mutex mutex_;
  std::unique_ptr<Tables> tables_;
};

// Whether the board can be won, as Decide answers it, with what earlier checks proved: a position known
// lost is not searched again, and reaching a position known won ends the search. The outcome is always
// Decide's own; a Solved answer carries no moves (the hint asks Decide for those), and `states` counts
// the positions this check searched.
Result Check(const Board& board, CheckMemory& memory, const Limits& limits = {});

// A check done a slice at a time, with the same answer as Check. Each Run looks at about `budget`
// positions (a move tried, a position proven lost on its way back or handed to the memory) and says
// whether the answer is in; what the search proves goes into the memory as it goes,
// so a run dropped half-way still leaves that behind. The memory must outlive the run; another check may
// use it between two slices. Every Run happens on one thread.
class CheckRun {
 public:
  CheckRun(const Board& board, CheckMemory& memory, const Limits& limits = {});
  ~CheckRun();
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  bool Run(uint64_t budget);
  bool Done() const;
  // Check's result once Done; GaveUp before, or when the limits stopped it.
  const Result& result() const;
  // Positions looked at so far, in the unit of a budget.
  uint64_t Spent() const;

  struct Search;  // the solver's own

 private:
  std::unique_ptr<Search> search_;
};

// Checks every board one move on from a board, a slice at a time, so that the check after the next
// landing finds its answer in the memory. Run says when every one of them is known.
class CheckAhead {
 public:
  CheckAhead(const Board& board, CheckMemory& memory, const Limits& limits = {});
  ~CheckAhead();
  CheckAhead(const CheckAhead&) = delete;
  CheckAhead& operator=(const CheckAhead&) = delete;

  bool Run(uint64_t budget);
  bool Done() const { return next_ >= boards_.size() && !run_; }
  // Units used so far: its checks' own, and one for each board one move on taken up.
  uint64_t Spent() const { return spent_; }

 private:
  CheckMemory& memory_;
  Limits limits_;
  std::vector<Board> boards_;  // one move on, one per move allowed
  size_t next_ = 0;
  std::unique_ptr<CheckRun> run_;
  uint64_t spent_ = 0;
};

// A solution with the fewest moves (A* with a lower bound that never overestimates).
Result SolveOptimal(const Board& board, const Limits& limits = {});
// A lower bound on the moves left (never more than the fewest, and down by at most one a move), the
// larger of two counts. Joins: per colour, its separate stacks less the cells it fills when won (one,
// unless the board holds more of it), plus one for each of those cells it is not yet at the bottom of.
// Moves out: per cell, what must leave it, as the larger of its stacks above its bottom stack and its
// covered prisoners above the bottom stack plus one; per colour, only as many bottom stacks as the
// cells it fills stay, the others leaving with the rest of their cells (where that costs least).
int LowerBound(const Board& board);

}  // namespace velmora::solver
