/*
 * Builds repeatable value noise: lattice corners are hashed, blended smoothly and summed over
 * octaves.
 */
#include "Noise.h"

namespace artgen {

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Dropping 8 bits leaves 24, which a float holds exactly, so the largest result stays below 1.
float Hash01(int x, int y, uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f;
}

float ValueNoise(Vec2 p, uint32_t seed) {
  float fx = std::floor(p.x), fy = std::floor(p.y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = p.x - fx, ty = p.y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

// `octaves` must be at least 1, or the final division is 0 / 0. Dividing by the summed weights
// keeps the range: two octaves weigh 0.5 + 0.25.
float Fbm(Vec2 p, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(p, seed + static_cast<uint32_t>(i) * 101u) * amp;
    norm += amp;
    p = Vec2{p.x * 2.03f + 17.1f, p.y * 2.03f - 9.7f};
    amp *= 0.5f;
  }
  return sum / norm;
}

}  // namespace artgen
