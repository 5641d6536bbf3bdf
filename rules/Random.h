#pragma once
// The generator a level is dealt with: PCG32 (XSH-RR, 64-bit state, 32-bit output), seeded as the
// reference pcg32_srandom_r on stream 54, with ranges mapped without modulo bias. It draws exactly
// what the engine's generator draws for the same seed, so a level's board is the same wherever it is
// dealt; it is here so that dealing needs no engine. It counts its draws, so a caller can bring another
// generator of the same kind to the same place.
#include <cstdint>

namespace velmora::rules {

class Pcg32 {
 public:
  static constexpr uint64_t kDefaultStream = 54;

  explicit Pcg32(uint64_t seed = 0) { Seed(seed); }

  void Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (kDefaultStream << 1u) | 1u;
    Next();
    state_ += seed;
    Next();
    draws_ = 0;
  }

  uint32_t Next() {
    ++draws_;
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
  }

  // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
      const uint32_t r = Next();
      if (r >= threshold) return static_cast<int>(static_cast<int64_t>(minInclusive) + r % bound);
    }
  }

  // Draws made since the last Seed.
  uint64_t Draws() const { return draws_; }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
  uint64_t draws_ = 0;
};

// Range(0, bound) drawn many times over one bound: the rejection threshold is worked out once and the
// remainder is taken by multiplying with a precomputed inverse instead of dividing. It draws exactly
// what Range(0, bound) draws, draw for draw (the remainder is exact for every 32-bit value and bound),
// for a bound of at least 1; an empty range is the caller's to leave out, as Range draws nothing for it.
class RangeOf {
 public:
  explicit RangeOf(int bound)
      : bound_(bound > 0 ? static_cast<uint32_t>(bound) : 1u),
        threshold_((0u - bound_) % bound_),
        inverse_(UINT64_MAX / bound_ + 1) {}

  int Draw(Pcg32& generator) const {
    for (;;) {
      const uint32_t r = generator.Next();
      if (r >= threshold_) return static_cast<int>(Remainder(r));
    }
  }

 private:
  // The top 32 bits of (inverse * r mod 2^64) * bound, a 96-bit product, in two 64-bit products.
  uint32_t Remainder(uint32_t r) const {
    const uint64_t low = inverse_ * r;
    const uint64_t below = (low & 0xFFFFFFFFu) * bound_;
    const uint64_t above = (low >> 32) * bound_ + (below >> 32);
    return static_cast<uint32_t>(above >> 32);
  }

  uint32_t bound_;
  uint32_t threshold_;
  uint64_t inverse_;
};

}  // namespace velmora::rules
