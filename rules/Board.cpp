/*
 * Applies the packed-cell move rule to a board held as vectors. A move is first checked against
 * the board, then its two cells are packed, decided by Moving or Step from Cell.h, and unpacked
 * again if accepted. Valid checks a whole board, whereas the move functions check only the two
 * cells involved.
 */
#include "rules/Board.h"

#include <algorithm>

namespace velmora::rules {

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
  // Has to come before the loop, which indexes hidden by cell number.
  if (hidden.size() != cells.size()) return fail("one covered count per cell is needed");
  for (size_t i = 0; i < cells.size(); ++i) {
    if (static_cast<int>(cells[i].size()) > slots)
      return fail("cell " + std::to_string(i) + " holds too many prisoners");
    for (int c : cells[i]) {
      if (c < 1 || c > kMaxColors)
        return fail("cell " + std::to_string(i) + " has a colour id outside 1.." +
                    std::to_string(kMaxColors));
    }
    if (hidden[i] < 0 || hidden[i] > static_cast<int>(cells[i].size()) || hidden[i] > kMaxCovered) {
      return fail("cell " + std::to_string(i) + " has more covered prisoners than prisoners");
    }
  }
  return true;
}

Cell Board::Packed(int i) const {
  return Pack(cells[static_cast<size_t>(i)], hidden[static_cast<size_t>(i)]);
}

namespace {

// A cell the packed form holds: within the slots, ids 1..15, covered prisoners among its own.
bool Packable(const Board& board, int i) {
  const std::vector<int>& cell = board.cells[static_cast<size_t>(i)];
  const int covered = board.hidden[static_cast<size_t>(i)];
  return static_cast<int>(cell.size()) <= board.slots && covered >= 0 &&
         covered <= static_cast<int>(cell.size()) && covered <= kMaxCovered &&
         std::all_of(cell.begin(), cell.end(), [](int c) { return c >= 1 && c <= kMaxColors; });
}

bool OnBoard(const Board& board, Move move) {
  const int n = static_cast<int>(board.cells.size());
  // The range tests come first because Packable indexes both vectors without checking.
  return move.from >= 0 && move.to >= 0 && move.from < n && move.to < n && move.from != move.to &&
         board.hidden.size() == board.cells.size() && board.slots >= 1 && board.slots <= kMaxSlots &&
         Packable(board, move.from) && Packable(board, move.to);
}

}  // namespace

int MovingCount(const Board& board, Move move) {
  if (!OnBoard(board, move)) return 0;
  return Moving(board.Packed(move.from), board.Packed(move.to), board.slots);
}

bool MoveAllowed(const Board& board, Move move) {
  return MovingCount(board, move) > 0;
}

bool ApplyMove(Board& board, Move move) {
  if (!OnBoard(board, move)) return false;
  Cell source = 0, target = 0;
  // Step writes to locals, so a refused move leaves the board as it was.
  if (!Step(board.Packed(move.from), board.Packed(move.to), board.slots, source, target)) return false;
  auto unpack = [&](int i, Cell w) {
    std::vector<int>& cell = board.cells[static_cast<size_t>(i)];
    cell.clear();
    for (int k = 0; k < Count(w); ++k) cell.push_back(ColorAt(w, k));
    board.hidden[static_cast<size_t>(i)] = Covered(w);
  };
  // With 4 slots, moving [1,2,2] with one covered onto [2] carries both 2s: the source becomes [1]
  // with none covered, the target [2,2,2].
  unpack(move.from, source);
  unpack(move.to, target);
  return true;
}

bool IsWon(const Board& board) {
  // A cell of one colour that is not full does not count: [3,3] with 4 slots is not won. Covered
  // counts are ignored, and a board without cells passes.
  return std::all_of(board.cells.begin(), board.cells.end(), [&](const std::vector<int>& c) {
    return c.empty() || (static_cast<int>(c.size()) == board.slots &&
                         std::all_of(c.begin(), c.end(), [&](int id) { return id == c.front(); }));
  });
}

Board WithExtraCell(const Board& board) {
  Board out = board;
  out.cells.emplace_back();
  // Keeps one covered count per cell; if the sizes differed, OnBoard would refuse every move. The
  // cell limit is not checked here, so a board of 16 becomes one of 17 that Valid rejects.
  out.hidden.push_back(0);
  return out;
}

}  // namespace velmora::rules
