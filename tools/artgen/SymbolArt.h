#pragma once

#include "Canvas.h"

namespace artgen {

// The colour-blind help: one plain shape per palette colour, white with a dark rim so it reads on any
// uniform, and the question mark a hidden prisoner wears on its hood.
constexpr int kSymbolSize = 96;
constexpr int kSymbolCount = 16;  // more than the palette holds, so a new colour finds its shape
void DrawSymbol(Canvas& c, int index);
void DrawHiddenMark(Canvas& c);

}  // namespace artgen
