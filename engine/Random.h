#pragma once

#include <cstdint>

namespace engine {

// PCG32 (XSH-RR, 64-bit state, 32-bit output), seeded as the reference pcg32_srandom_r. Ranges are
// mapped here rather than by std:: distributions, so a seed deals the same board on every platform.
class RandomGenerator {
 public:
  // Stream used by Seed(seed): 54, the stream of the reference demo, so Seed(42) reproduces its
  // published output. Changing it changes every seeded board.
  static constexpr uint64_t kDefaultStream = 54;

  explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }

  void Seed(uint64_t seed) { Seed(seed, kDefaultStream); }
  void Seed(uint64_t seed, uint64_t stream);

  uint32_t NextUInt();
  // Where `draws` calls of NextUInt would leave the generator, in a few dozen steps however many.
  void Advance(uint64_t draws);
  // Uniform in [minInclusive, maxExclusive), without modulo bias. Returns minInclusive when the
  // range is empty (maxExclusive <= minInclusive); callers that care check the range first.
  int Range(int minInclusive, int maxExclusive);
  // minInclusive + Value() * (maxInclusive - minInclusive).
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1], both ends included, from the top 24 bits of one draw.
  float Value();

 private:
  uint64_t state = 0;
  uint64_t inc = 1;
};

// The engine's shared generator, for code that does not carry its own.
class Random {
 public:
  // The seed's 32 bits are used as given (negative seeds are fine).
  static void InitState(int seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value();
  static RandomGenerator& Shared();
};

}  // namespace engine
