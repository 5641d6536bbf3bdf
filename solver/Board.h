#pragma once
// The board as the solver sees it: cells of colour ids, bottom first, with the number of covered
// prisoners at the bottom of each cell. Colour ids start at 1; the game's colours map onto them.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::solver {

constexpr int kMaxCells = 16;  // 15 laid out plus the extra cell
constexpr int kMaxSlots = 6;
constexpr int kMaxColors = 15;  // ids 1..15 fit a nibble; 0 is an empty slot

struct Move {
  int from = -1;
  int to = -1;
  bool operator==(const Move& o) const { return from == o.from && to == o.to; }
};

struct Board {
  int slots = 4;
  // Per cell, bottom first; only prisoners, no empty entries.
  std::vector<std::vector<int>> cells;
  // Per cell, how many prisoners at its bottom are covered. Covered prisoners always sit under the
  // visible ones: a move uncovers the highest covered one of its source, so the count only shrinks.
  std::vector<int> hidden;

  // False with a reason when the board is outside what the solver packs (sizes, colour ids, counts).
  bool Valid(std::string* why = nullptr) const;
};

// The move rule of the game on a plain board: the run is the visible top prisoners of one colour,
// the target must have room for the whole run on top of its colour or be empty, and a full cell of
// one colour is frozen. Accepting uncovers the source's highest covered prisoner.
bool MoveAllowed(const Board& board, Move move);
// Applies the move when allowed; false (board unchanged) when refused.
bool ApplyMove(Board& board, Move move);
// Every cell empty or full of one colour.
bool IsWon(const Board& board);
// The same board with one more empty cell at the end, as the extra-cell booster adds it.
Board WithExtraCell(const Board& board);

}  // namespace velmora::solver
