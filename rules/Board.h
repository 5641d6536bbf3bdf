#pragma once
// The board as a plain value: cells of colour ids, bottom first, with the number of covered prisoners
// at the bottom of each cell; the move rule on it and the win test. No engine, no scene: the game's
// move engine, the solver, the hint and the tools all read the rule from here.
#include <string>
#include <vector>

#include "rules/Cell.h"

namespace velmora::rules {

constexpr int kMaxCells = 16;  // 15 laid out plus the extra cell

struct Move {
  int from = -1;
  int to = -1;
  bool operator==(const Move& o) const { return from == o.from && to == o.to; }
};

struct Board {
  int slots = 4;
  // Per cell, bottom first; only prisoners, no empty entries. Colour ids start at 1.
  std::vector<std::vector<int>> cells;
  // Per cell, how many prisoners at its bottom are covered. Covered prisoners always sit under the
  // visible ones: a move uncovers the highest covered one of its source, so the count only shrinks.
  std::vector<int> hidden;

  // False with a reason when the board is outside what the rule packs (sizes, colour ids, counts).
  bool Valid(std::string* why = nullptr) const;
  // Cell i packed (see Cell.h); the board must be valid.
  Cell Packed(int i) const;
  bool operator==(const Board& o) const = default;
};

// How many prisoners the move carries (the whole run), or 0 when the rule refuses it; see Moving in
// Cell.h. Also 0 for cells that are not on the board or the same cell twice.
int MovingCount(const Board& board, Move move);
bool MoveAllowed(const Board& board, Move move);
// Applies the move when allowed; false (board unchanged) when refused.
bool ApplyMove(Board& board, Move move);
// Every cell empty or full of one colour.
bool IsWon(const Board& board);
// The same board with one more empty cell at the end, as the extra-cell booster adds it.
Board WithExtraCell(const Board& board);

}  // namespace velmora::rules
