/*
 * Translates the bottles on screen into the solver's board of numbers. CurrentBoard finds the
 * scene's bottles and palette, and BoardOf reads each bottle from the bottom up. On failure the
 * caller's board is left untouched.
 */
#include "core/SolverBoard.h"

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "core/Element.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace velmora {

bool BoardOf(const std::vector<Bottle*>& bottles, const ColorGenerator& colors, solver::Board& out) {
  solver::Board board;
  // The first bottle sets the slot count for the whole board.
  board.slots = bottles.empty() ? 0 : static_cast<int>(bottles.front()->Elements().size());
  for (const Bottle* bottle : bottles) {
    std::vector<int> cell;
    int covered = 0;
    for (const Element* e : bottle->Elements()) {
      if (e->ElementColor() == ColorGeneratorOLD::NullColor()) break;  // packed from the bottom
      const int index = colors.PaletteIndex(e->ElementColor());
      if (index < 0) return false;
      // Palette position 0 becomes id 1, so ids start at 1.
      cell.push_back(index + 1);
      // Everything up to the highest covered prisoner counts as covered: moves stop there.
      if (e->IsHide()) covered = static_cast<int>(cell.size());
    }
    board.cells.push_back(std::move(cell));
    board.hidden.push_back(covered);
  }
  if (!board.Valid()) return false;
  out = std::move(board);
  return true;
}

bool CurrentBoard(solver::Board& out) {
  engine::Scene* scene = engine::SceneManager::Current();
  BottleFactory* factory = scene ? scene->FindObjectOfType<BottleFactory>() : nullptr;
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  // The order guards the dereference: colors is used only after it tested non-null.
  return factory && colors && !factory->Bottles().empty() && BoardOf(factory->Bottles(), *colors, out);
}

}  // namespace velmora
