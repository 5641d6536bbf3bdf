#pragma once
// The board on the screen as the solver sees it: a colour's id is its palette index plus one.
#include <vector>

#include "solver/Board.h"

namespace velmora {

class Bottle;
class ColorGenerator;

// The cells in creation order (the extra cell last). False when a prisoner's colour is not in the
// palette or the board is larger than the solver packs, so it cannot be read.
bool BoardOf(const std::vector<Bottle*>& bottles, const ColorGenerator& colors, solver::Board& out);
// The same for the board of the running scene; false when there is none yet.
bool CurrentBoard(solver::Board& out);

}  // namespace velmora
