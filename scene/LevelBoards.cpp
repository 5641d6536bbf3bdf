/*
 * Turns a level number into its dealt board, then into one row of the level table. The palette
 * file is reduced to colour indices, the level's settings give the board's shape, and the deal
 * combines the two. The solver then decides that board, retrying with the extra cell only if the
 * plain deal is not solved. Failures to read or deal come back as false with the error text,
 * before any solving starts.
 */
#include "scene/LevelBoards.h"

#include "progression/PlayerStat.h"
#include "rules/Deal.h"
#include "scene/GameData.h"

namespace velmora {

bool PaletteForDeal(std::vector<int>& out, std::string& error) {
  std::vector<PaletteEntry> palette;
  if (!LoadPalette(DataFile("palette.json"), palette, error)) return false;
  const std::vector<engine::Color> colors = PaletteColors(palette);
  // Each entry by the first entry of its colour, as the game's colour source tells them apart.
  out.clear();
  for (size_t i = 0; i < colors.size(); ++i) {
    // The search stops at i at the latest, where the colour meets itself. Colours A, B, A give 0,
    // 1, 0, so duplicates share an index.
    size_t first = 0;
    while (colors[first] != colors[i]) ++first;
    out.push_back(static_cast<int>(first));
  }
  return true;
}

bool DealtBoard(int level, const std::vector<int>& palette, rules::Board& out, std::string& error) {
  const LevelSettings s = PlayerStat::SettingsForLevel(level);
  rules::LevelShape shape;
  shape.cells = s.TotalBottleAmount;
  shape.emptyCells = s.EmtyBottles;
  shape.slots = s.ElementAmount;
  shape.covered = s.IsHideLVL;
  return rules::DealBoard(level, palette, shape, out, &error);
}

bool DealtBoard(int level, rules::Board& out, std::string& error) {
  std::vector<int> palette;
  return PaletteForDeal(palette, error) && DealtBoard(level, palette, out, error);
}

}  // namespace velmora

#include <chrono>
#include <cstdio>

#include "solver/Solver.h"

namespace velmora {

bool ReportLevel(int level, bool optimal, LevelReport& out, std::string& error) {
  rules::Board dealt;
  if (!DealtBoard(level, dealt, error)) return false;
  out = ReportBoard(level, dealt, optimal);
  return true;
}

LevelReport ReportBoard(int level, const rules::Board& dealt, bool optimal) {
  const auto begin = std::chrono::steady_clock::now();
  LevelReport r;
  r.level = level;
  r.row = PlayerStat::RowName(level);
  r.hidden = PlayerStat::SettingsForLevel(level).IsHideLVL;
  solver::Result asDealt = solver::Decide(dealt);
  r.states = asDealt.states;
  r.solvable = asDealt.solved();
  // Tracks the board that the solution belongs to, so the optimal search below starts from the
  // same cells.
  rules::Board played = dealt;
  if (r.solvable) {
    r.solvableWithExtra = true;
    r.solution = asDealt.moves;
  } else {
    played = rules::WithExtraCell(dealt);
    solver::Result extra = solver::Decide(played);
    // Both searches count: 500 states as dealt and 300 with the extra cell report 800. The optimal
    // search adds none.
    r.states += extra.states;
    r.solvableWithExtra = extra.solved();
    r.solution = extra.moves;
  }
  // Stays at -1 when neither board is solved, which tells that apart from a solution of zero
  // moves.
  if (r.solvableWithExtra) r.moves = static_cast<int>(r.solution.size());
  if (optimal && r.solvableWithExtra) {
    solver::Result best = solver::SolveOptimal(played);
    if (best.solved()) {
      r.optimalSolution = best.moves;
      r.optimalMoves = static_cast<int>(best.moves.size());
    }
  }
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  return r;
}

std::string CsvLine(const LevelReport& r) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  // A count of -1 becomes an empty field, while 0 is printed as 0.
  auto count = [](int n) { return n < 0 ? std::string() : std::to_string(n); };
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", r.ms);
  // The field order must match kLevelTableHeader.
  return std::to_string(r.level) + "," + r.row + "," + flag(r.hidden) + "," + flag(r.solvable) + "," +
         flag(r.solvableWithExtra) + "," + count(r.moves) + "," + count(r.optimalMoves) + "," +
         std::to_string(r.states) + "," + ms;
}

}  // namespace velmora
