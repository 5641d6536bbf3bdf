#pragma once

#include <cstdint>

#include "Geometry.h"

namespace artgen {

// Integer hashing keeps the noise identical on every machine and run.
uint32_t Hash(int x, int y, uint32_t seed);
// Uniform in [0, 1).
float Hash01(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1], one lattice cell per unit.
float ValueNoise(Vec2 p, uint32_t seed);
// Sum of octaves of value noise, in [0, 1].
float Fbm(Vec2 p, int octaves, uint32_t seed);

}  // namespace artgen
