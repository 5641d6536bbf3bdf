#pragma once
// The board a level is dealt, for the solver, and the level table built from it. A colour's id is
// its palette index plus one.
#include <string>
#include <vector>

#include "rules/Board.h"
#include "solver/Solver.h"

namespace velmora {

// The game's palette as the deal reads it (each entry named by the first entry of its colour). False
// with `error` when palette.json cannot be read.
bool PaletteForDeal(std::vector<int>& out, std::string& error);
// The board of `level` as it is laid out (the deal and difficulty table the game uses), without the
// extra cell. False with `error` when the palette cannot be read or cannot deal the level. Pure: it
// touches no scene and no shared generator, so it may run on any thread, beside a running game.
bool DealtBoard(int level, const std::vector<int>& palette, rules::Board& out, std::string& error);
// The same, reading the palette first.
bool DealtBoard(int level, rules::Board& out, std::string& error);

}  // namespace velmora

namespace velmora {

// One line of the level table: what the solver finds on a level's dealt board.
struct LevelReport {
  int level = 0;
  std::string row;
  bool hidden = false;
  bool solvable = false;           // as dealt
  bool solvableWithExtra = false;  // with the one extra empty cell (true when solvable already)
  int moves = -1;                  // the found solution (with the extra cell when it was needed)
  int optimalMoves = -1;           // only when asked for
  unsigned long long states = 0;   // distinct states the deciding searches saw
  double ms = 0;
  std::vector<rules::Move> solution;         // the found one
  std::vector<rules::Move> optimalSolution;  // when asked for
};

constexpr const char* kLevelTableHeader =
    "level,row,hidden,solvable,solvable_with_extra,moves,optimal_moves,states,ms";

// False with `error` when the level cannot be dealt.
bool ReportLevel(int level, bool optimal, LevelReport& out, std::string& error);
// The same from a board dealt before; touches nothing shared and may run on any thread.
LevelReport ReportBoard(int level, const rules::Board& dealt, bool optimal);
std::string CsvLine(const LevelReport& report);

}  // namespace velmora
