#pragma once

#include "Canvas.h"

namespace artgen {

// A prison cell standing upright with its door end at the top, about 4.6 x 13.5 units.
constexpr int kCellWidth = 294;
constexpr int kCellHeight = 864;
// The barred door across the cell's opening, about 4.6 x 1.2 units, hinge at the left end.
constexpr int kDoorWidth = 294;
constexpr int kDoorHeight = 77;

// Themes by race: grey stone, rusty iron, ship's hull, steel panels, alien glass.
void DrawCell(Canvas& c, int theme);
void DrawDoor(Canvas& c, int theme);

}  // namespace artgen
