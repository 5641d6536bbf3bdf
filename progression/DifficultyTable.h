#pragma once
// The difficulty table of assets/data/difficulty.json: named rows of layout numbers, and which row each
// level from 1 to the last one takes. A level outside the table takes the row named by "otherLevels".
#include <string>
#include <vector>

#include "progression/LevelSettings.h"

namespace velmora {

struct DifficultyTable {
  struct Row {
    std::string name;  // L1, L2, T0..T5
    LevelSettings settings;
  };
  // Levels from..to take `row`, or `divisibleBy3Row` when the level is a multiple of 3 and it is set.
  struct Band {
    int from = 0, to = 0;
    int row = 0;
    int divisibleBy3Row = -1;
  };

  std::vector<Row> rows;
  std::vector<Band> bands;  // ascending, each starting where the one before ended
  int otherLevelsRow = 0;

  const Row& RowFor(int level) const;

  // The table the game plays by: the shipped file, read once. The start check reads it first and stops
  // the game with its message when it is broken, so a failure here (a tool run without the check) is
  // reported on standard error and ends the process.
  static const DifficultyTable& Shipped();
};

// False with `error` naming the file, the field and the allowed range; `out` is then untouched.
bool LoadDifficultyTable(const std::string& path, DifficultyTable& out, std::string& error);

}  // namespace velmora
