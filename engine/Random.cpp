#include "engine/Random.h"

#include "engine/RuntimeParts.h"

namespace engine {

void RandomGenerator::Seed(uint64_t seed, uint64_t stream) {
  state = 0;
  inc = (stream << 1u) | 1u;
  NextUInt();
  state += seed;
  NextUInt();
}

uint32_t RandomGenerator::NextUInt() {
  const uint64_t old = state;
  state = old * 6364136223846793005ULL + inc;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

void RandomGenerator::Advance(uint64_t draws) {
  // n steps of s -> a*s + c are s -> A*s + C with A = a^n and C = c*(a^(n-1) + ... + a + 1), both built by
  // squaring (all arithmetic modulo 2^64, as the steps themselves are).
  uint64_t multiply = 1, add = 0;
  uint64_t stepMultiply = 6364136223846793005ULL, stepAdd = inc;
  while (draws > 0) {
    if (draws & 1u) {
      multiply *= stepMultiply;
      add = add * stepMultiply + stepAdd;
    }
    stepAdd = (stepMultiply + 1) * stepAdd;
    stepMultiply *= stepMultiply;
    draws >>= 1u;
  }
  state = multiply * state + add;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Draws below 2^32 mod bound would make the low results more likely; skip them.
  const uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const uint32_t r = NextUInt();
    if (r >= threshold) return static_cast<int>(static_cast<int64_t>(minInclusive) + r % bound);
  }
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
  return minInclusive + Value() * (maxInclusive - minInclusive);
}

float RandomGenerator::Value() {
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

void Random::InitState(int seed) {
  Shared().Seed(static_cast<uint32_t>(seed));
}
int Random::Range(int minInclusive, int maxExclusive) {
  return Shared().Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
  return Shared().Range(minInclusive, maxInclusive);
}
float Random::Value() {
  return Shared().Value();
}

RandomGenerator& Random::Shared() {
  return detail::Parts().random;
}

}  // namespace engine
