/*
 * Each lookup starts at the slot given by the hash's low bits and steps forward, wrapping at the
 * end, until it meets the key or an empty slot. Emplace grows the table before it probes, so at
 * least half the slots stay empty and a probe for a missing key ends. Keys leave only all
 * together, through Clear, so an empty slot proves a key absent.
 */
#include "solver/StateTable.h"

#include <algorithm>
#include <cstring>

namespace velmora::solver {

namespace {
// A power of two with the expected keys at most half of it.
size_t CapacityFor(size_t expected) {
  // 512 expected keys give 1024 slots; 8 or fewer give the smallest table, 16. A power of two lets
  // the mask replace a modulo.
  size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  return capacity;
}
}  // namespace

StateTable::StateTable(int words, size_t expected)
    : words_(words < 1 ? 1 : words),
      mask_(CapacityFor(expected) - 1),
      keys_(new uint64_t[(mask_ + 1) * static_cast<size_t>(words_)]),
      values_(new uint32_t[mask_ + 1]),
      used_(mask_ + 1) {}

void StateTable::Clear() {
  std::fill(used_.begin(), used_.end(), 0);
  size_ = 0;
}

uint64_t StateTable::HashOf(const uint64_t* key) const {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < words_; ++i) {
    h ^= key[i];
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

bool StateTable::Same(size_t slot, const uint64_t* key) const {
  // A few words: compared in place, not through a library call.
  const uint64_t* held = &keys_[slot * static_cast<size_t>(words_)];
  uint64_t differ = 0;
  for (int i = 0; i < words_; ++i) differ |= held[i] ^ key[i];
  return differ == 0;
}

const uint32_t* StateTable::Find(const uint64_t* key, uint64_t hash) const {
  for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    if (!used_[slot]) return nullptr;
    if (Same(slot, key)) return &values_[slot];
  }
}

uint32_t* StateTable::Find(const uint64_t* key, uint64_t hash) {
  return const_cast<uint32_t*>(static_cast<const StateTable&>(*this).Find(key, hash));
}

bool StateTable::Insert(const uint64_t* key, uint32_t value) {
  return Emplace(key, value).second;
}

std::pair<uint32_t*, bool> StateTable::Emplace(const uint64_t* key, uint32_t value, uint64_t hash) {
  // With 16 slots the ninth key doubles the table. The check comes before the lookup, so even a
  // key already held can move every slot.
  if ((size_ + 1) * 2 > mask_ + 1) Grow();
  for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    if (!used_[slot]) {
      used_[slot] = 1;
      std::memcpy(&keys_[slot * static_cast<size_t>(words_)], key,
                  sizeof(uint64_t) * static_cast<size_t>(words_));
      values_[slot] = value;
      ++size_;
      return {&values_[slot], true};
    }
    if (Same(slot, key)) return {&values_[slot], false};
  }
}

void StateTable::Grow() {
  // The old arrays are moved out first because Insert writes into the members. The mask has
  // changed, so every key is hashed and placed again.
  std::unique_ptr<uint64_t[]> keys = std::move(keys_);
  std::unique_ptr<uint32_t[]> values = std::move(values_);
  std::vector<uint8_t> used = std::move(used_);
  const size_t capacity = (mask_ + 1) * 2;
  mask_ = capacity - 1;
  keys_.reset(new uint64_t[capacity * static_cast<size_t>(words_)]);
  values_.reset(new uint32_t[capacity]);
  used_.assign(capacity, 0);
  size_ = 0;
  for (size_t slot = 0; slot < used.size(); ++slot) {
    if (used[slot]) Insert(&keys[slot * static_cast<size_t>(words_)], values[slot]);
  }
}

}  // namespace velmora::solver
