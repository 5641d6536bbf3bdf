#pragma once

#include "Canvas.h"

namespace artgen {

// Screen pieces. Buttons, bars and level cells are near-white so the game can tint them.
void DrawButton(Canvas& c);         // 512 x 160
void DrawRoundButton(Canvas& c);    // 256 x 256
void DrawPanel(Canvas& c);          // 800 x 900
void DrawBarBackground(Canvas& c);  // 600 x 60
void DrawBarFill(Canvas& c);        // 600 x 60
void DrawLevelCell(Canvas& c);      // 200 x 200
void DrawHudBar(Canvas& c);         // 1080 x 220
void DrawWhite(Canvas& c);          // 16 x 16

}  // namespace artgen
