#include "scene/LevelBoards.h"

#include "core/ColorGenerator.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "progression/PlayerStat.h"
#include "scene/GameData.h"

namespace velmora {

bool DealtBoard(int level, solver::Board& out, std::string& error) {
  std::vector<PaletteEntry> palette;
  if (!LoadPalette(DataFile("palette.json"), palette, error)) return false;
  const LevelSettings s = PlayerStat::SettingsForLevel(level);
  const int filled = s.TotalBottleAmount - s.EmtyBottles;
  // The deal re-seeds the engine's shared generator; whoever else draws from it keeps their sequence.
  const engine::RandomGenerator shared = engine::Random::Shared();
  struct Restore {
    const engine::RandomGenerator& saved;
    ~Restore() { engine::Random::Shared() = saved; }
  } restore{shared};
  engine::Scene scene;
  ColorGenerator* colors = scene.CreateObject("Colors")->AddComponent<ColorGenerator>();
  colors->_colors = PaletteColors(palette);
  if (!colors->setColorGenerator(filled, s.ElementAmount, level)) {
    error = "level " + std::to_string(level) + " cannot be dealt from the palette";
    return false;
  }
  solver::Board board;
  board.slots = s.ElementAmount;
  const bool covered = s.IsHideLVL;
  const std::vector<engine::Color>& list = colors->ColorList();
  for (int b = 0; b < s.TotalBottleAmount; ++b) {
    std::vector<int> cell;
    if (b < filled) {
      for (int k = 0; k < s.ElementAmount; ++k) {
        cell.push_back(colors->PaletteIndex(list[static_cast<size_t>(b * s.ElementAmount + k)]) + 1);
      }
    }
    board.hidden.push_back(covered && !cell.empty() ? s.ElementAmount - 1 : 0);
    board.cells.push_back(std::move(cell));
  }
  if (!board.Valid(&error)) return false;
  out = std::move(board);
  return true;
}

}  // namespace velmora

#include <chrono>
#include <cstdio>

#include "solver/Solver.h"

namespace velmora {

bool ReportLevel(int level, bool optimal, LevelReport& out, std::string& error) {
  solver::Board dealt;
  if (!DealtBoard(level, dealt, error)) return false;
  out = ReportBoard(level, dealt, optimal);
  return true;
}

LevelReport ReportBoard(int level, const solver::Board& dealt, bool optimal) {
  const auto begin = std::chrono::steady_clock::now();
  LevelReport r;
  r.level = level;
  r.row = PlayerStat::RowName(level);
  r.hidden = PlayerStat::SettingsForLevel(level).IsHideLVL;
  solver::Result asDealt = solver::Decide(dealt);
  r.states = asDealt.states;
  r.solvable = asDealt.solved();
  solver::Board played = dealt;
  if (r.solvable) {
    r.solvableWithExtra = true;
    r.solution = asDealt.moves;
  } else {
    played = solver::WithExtraCell(dealt);
    solver::Result extra = solver::Decide(played);
    r.states += extra.states;
    r.solvableWithExtra = extra.solved();
    r.solution = extra.moves;
  }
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
  auto count = [](int n) { return n < 0 ? std::string() : std::to_string(n); };
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", r.ms);
  return std::to_string(r.level) + "," + r.row + "," + flag(r.hidden) + "," + flag(r.solvable) + "," +
         flag(r.solvableWithExtra) + "," + count(r.moves) + "," + count(r.optimalMoves) + "," +
         std::to_string(r.states) + "," + ms;
}

}  // namespace velmora
