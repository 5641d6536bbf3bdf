#pragma once
// Deciding a board and finding its shortest solution, on canonical bit-packed states.
#include <atomic>
#include <cstdint>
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
// A solution with the fewest moves (A* with a lower bound that never overestimates).
Result SolveOptimal(const Board& board, const Limits& limits = {});
// A lower bound on the moves left: per colour, its separate stacks less one, plus one when no cell
// has it at the bottom.
int LowerBound(const Board& board);

}  // namespace velmora::solver
