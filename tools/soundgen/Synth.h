#pragma once

#include <vector>

namespace soundgen {

// The game's clips, as samples in -1..1 at kSampleRate. Same output on every run.
std::vector<float> SelectClick();
std::vector<float> LandThud();
// A metallic strike; `pitch` is the fundamental in Hz.
std::vector<float> HammerStrike(float pitch, unsigned seed);
std::vector<float> WinArpeggio();
// A short low double buzz: the move was refused.
std::vector<float> RefuseBuzz();

}  // namespace soundgen
