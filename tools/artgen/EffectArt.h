#pragma once

#include "Canvas.h"

namespace artgen {

constexpr int kGateSize = 320;    // about 5 x 5 units
constexpr int kHammerSize = 192;  // about 3 x 3 units
constexpr int kBurstSize = 384;   // about 6 x 6 units

// The badge shown over a completed cell: padlock, chains, anchor, gear or flying saucer by race.
void DrawGate(Canvas& c, int race);
void DrawHammer(Canvas& c);
void DrawBurst(Canvas& c);

}  // namespace artgen
