#pragma once

#include "Canvas.h"

namespace artgen {

constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;

// Calm, low-contrast backdrop per race: prison yard at dusk, biker bar, ship's deck, lab, alien world.
void DrawBackground(Canvas& c, int theme);
// Title screen: the VELMORA word-mark over prisoners peeking out of their cells.
void DrawSplash(Canvas& c);

}  // namespace artgen
