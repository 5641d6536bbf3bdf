#pragma once

#include "Canvas.h"

namespace artgen {

// A prison cell standing upright with its door end at the top, 5.2 x 17.5 units. The cell's object stands
// 3 units up from the closed end (the sprite's pivot), so the cells reach in toward the middle of the
// board, where the prisoners cross, and the board stays narrow enough to be drawn large.
constexpr int kCellWidth = 333;
constexpr int kCellHeight = 1120;
constexpr float kCellPivotY = 3.0f / 17.5f;
// The door's hinge line, measured down from the open end.
constexpr float kCellDoorFromTop = 0.7f;
// The barred door across the cell's opening, 5.2 x 1.2 units, hinge at the left end.
constexpr int kDoorWidth = 333;
constexpr int kDoorHeight = 77;

// Themes by race: grey stone, rusty iron, ship's hull, steel panels, alien glass.
void DrawCell(Canvas& c, int theme);
void DrawDoor(Canvas& c, int theme);
// The light round a selected cell: a warm glow just outside its outline, 6.2 x 18.5 units at half the
// usual resolution (it is soft, and drawn large).
constexpr int kCellGlowWidth = 198;
constexpr int kCellGlowHeight = 592;
void DrawCellGlow(Canvas& c);

}  // namespace artgen
