/*
 * Plays the move rule on a plain board of vectors, where the back of a cell is its top.
 * MoveAllowed alone judges a move and ApplyMove asks it first. Both measure the moving run with
 * RunLength, which stops at the covered prisoners. The board should pass Valid beforehand, as the
 * move functions index hidden by cell without checking its size.
 */
#include "solver/Board.h"

#include <algorithm>

namespace velmora::solver {

namespace {

int RunLength(const std::vector<int>& cell, int hidden) {
  const int top = static_cast<int>(cell.size()) - 1;
  if (top < 0 || top < hidden) return 0;  // nothing there, or the top is covered
  int n = 0;
  // For {1, 2, 2, 2} with 2 covered, i takes 3 and 2 and then stops, so the run is 2 although
  // three prisoners match.
  for (int i = top; i >= hidden && cell[static_cast<size_t>(i)] == cell.back(); --i) ++n;
  return n;
}

bool FullOfOne(const std::vector<int>& cell, int slots) {
  return static_cast<int>(cell.size()) == slots &&
         std::all_of(cell.begin(), cell.end(), [&](int c) { return c == cell.front(); });
}

}  // namespace

bool Board::Valid(std::string* why) const {
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (slots < 1 || slots > kMaxSlots)
    return fail("a cell must have 1 to " + std::to_string(kMaxSlots) + " slots");
  if (cells.empty() || cells.size() > static_cast<size_t>(kMaxCells)) {
    return fail("a board must have 1 to " + std::to_string(kMaxCells) + " cells");
  }
  if (hidden.size() != cells.size()) return fail("one covered count per cell is needed");
  for (size_t i = 0; i < cells.size(); ++i) {
    if (static_cast<int>(cells[i].size()) > slots)
      return fail("cell " + std::to_string(i) + " holds too many prisoners");
    for (int c : cells[i]) {
      if (c < 1 || c > kMaxColors)
        return fail("cell " + std::to_string(i) + " has a colour id outside 1.." +
                    std::to_string(kMaxColors));
    }
    // Three bits hold at most 7, and that is the room a covered count gets in the solver's keys.
    // With at most 6 slots, the cell's own size is the tighter limit.
    if (hidden[i] < 0 || hidden[i] > static_cast<int>(cells[i].size()) || hidden[i] > 7) {
      return fail("cell " + std::to_string(i) + " has more covered prisoners than prisoners");
    }
  }
  return true;
}

bool MoveAllowed(const Board& board, Move move) {
  const int n = static_cast<int>(board.cells.size());
  if (move.from < 0 || move.to < 0 || move.from >= n || move.to >= n || move.from == move.to) return false;
  const auto& source = board.cells[static_cast<size_t>(move.from)];
  const auto& target = board.cells[static_cast<size_t>(move.to)];
  if (FullOfOne(source, board.slots)) return false;  // a full cell cannot be picked
  const int run = RunLength(source, board.hidden[static_cast<size_t>(move.from)]);
  if (run == 0) return false;
  if (!target.empty() && target.back() != source.back()) return false;
  // With 4 slots, a target holding 3 refuses a run of 2 even though one of them would fit.
  return board.slots - static_cast<int>(target.size()) >= run;
}

bool ApplyMove(Board& board, Move move) {
  if (!MoveAllowed(board, move)) return false;
  auto& source = board.cells[static_cast<size_t>(move.from)];
  auto& target = board.cells[static_cast<size_t>(move.to)];
  int& covered = board.hidden[static_cast<size_t>(move.from)];
  // Measured before the cover is lowered; otherwise a newly shown prisoner of the same colour
  // would be counted in and move along with the run.
  const int run = RunLength(source, covered);
  if (covered > 0) --covered;
  for (int k = 0; k < run; ++k) {
    target.push_back(source.back());
    source.pop_back();
  }
  if (FullOfOne(target, board.slots))
    board.hidden[static_cast<size_t>(move.to)] = 0;  // a full cell shows all
  return true;
}

bool IsWon(const Board& board) {
  return std::all_of(board.cells.begin(), board.cells.end(),
                     [&](const std::vector<int>& c) { return c.empty() || FullOfOne(c, board.slots); });
}

Board WithExtraCell(const Board& board) {
  Board out = board;
  out.cells.emplace_back();
  // Grows together with cells, as Valid demands one covered count per cell.
  out.hidden.push_back(0);
  return out;
}

}  // namespace velmora::solver
