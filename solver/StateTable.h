#pragma once
// An open-addressing table from packed state keys (a fixed number of 64-bit words) to a 32-bit value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::solver {

class StateTable {
 public:
  // Room for about `expected` keys before it first grows.
  explicit StateTable(int words, size_t expected = 512);

  // False when the key is already there (its value is kept).
  bool Insert(const uint64_t* key, uint32_t value);
  // The value slot of the key, added with `value` when it was not there (true) or as it was (false).
  // The slot holds until the next insert.
  std::pair<uint32_t*, bool> Emplace(const uint64_t* key, uint32_t value) {
    return Emplace(key, value, HashOf(key));
  }
  // The value slot of the key, or null.
  uint32_t* Find(const uint64_t* key) { return Find(key, HashOf(key)); }
  // The same with the key's hash worked out before (HashOf), for a key looked up in several tables.
  std::pair<uint32_t*, bool> Emplace(const uint64_t* key, uint32_t value, uint64_t hash);
  uint32_t* Find(const uint64_t* key, uint64_t hash);
  const uint32_t* Find(const uint64_t* key, uint64_t hash) const;
  // The same for every table with keys of these words.
  uint64_t HashOf(const uint64_t* key) const;
  uint64_t Size() const { return size_; }
  size_t Capacity() const { return mask_ + 1; }
  int Words() const { return words_; }
  // Calls f(key) for every key held, in no particular order.
  template <typename F>
  void ForEach(F&& f) const {
    for (size_t slot = 0; slot <= mask_; ++slot) {
      if (used_[slot]) f(&keys_[slot * static_cast<size_t>(words_)]);
    }
  }
  // Slot by slot (0 to Capacity() - 1), for a walk over the keys that stops and goes on: the value and
  // key held in a slot, or null where it is empty.
  const uint32_t* SlotValue(size_t slot) const { return used_[slot] ? &values_[slot] : nullptr; }
  const uint64_t* SlotKey(size_t slot) const { return &keys_[slot * static_cast<size_t>(words_)]; }
  // Empty again, keeping its room.
  void Clear();

 private:
  bool Same(size_t slot, const uint64_t* key) const;
  void Grow();

  int words_;
  size_t mask_;
  uint64_t size_ = 0;
  // Keys and values are left unwritten until a slot is used: a large table's pages are then touched
  // as it fills, not all at once when it is made.
  std::unique_ptr<uint64_t[]> keys_;
  std::unique_ptr<uint32_t[]> values_;
  std::vector<uint8_t> used_;
};

}  // namespace velmora::solver
