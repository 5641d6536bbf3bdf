#pragma once
// The deal of a level from its seed: which palette colours a level uses and how they are mixed over its
// filled cells, so that no cell starts complete. A pure function of its inputs: it touches no scene and
// no shared generator, so levels may be dealt on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "rules/Board.h"

namespace velmora::rules {

// The seed of a level. Unsigned arithmetic, so a stored level near the int limit wraps instead of
// overflowing.
constexpr int LevelSeed(int level) {
  return static_cast<int>(static_cast<uint32_t>(level) + 1001u);
}

struct Dealt {
  // The palette positions the level picked, in the order they were picked.
  std::vector<int> picked;
  // Per slot, cell by cell and bottom first: the palette position of the prisoner there.
  std::vector<int> slots;
  // Draws the mixing took from a generator seeded with LevelSeed(level): the game's shared generator
  // is left where the mixing leaves it.
  uint64_t mixingDraws = 0;
};

// Deals `colours` colours of `slotsPerCell` prisoners each for `level`. `palette` names each palette
// entry's colour (equal values are equal colours; only their equality matters). False with `error`
// when the palette is too small or the level cannot be mixed (fewer than 2 colours or 2 slots).
bool DealColors(int level, const std::vector<int>& palette, int colours, int slotsPerCell, Dealt& out,
                std::string* error = nullptr);

// What a level lays out.
struct LevelShape {
  int cells = 0;         // cells laid out, the empty ones included
  int emptyCells = 0;    // at the end
  int slots = 0;         // per cell
  bool covered = false;  // all but the top prisoner of each filled cell start covered
};

// The board of a level as dealt, without the extra cell: a prisoner's colour id is its palette
// colour's first position plus one. False with `error` when it cannot be dealt or does not fit a board.
bool DealBoard(int level, const std::vector<int>& palette, const LevelShape& shape, Board& out,
               std::string* error = nullptr);

}  // namespace velmora::rules
