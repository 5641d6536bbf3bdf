#pragma once
// One cell packed in a word, and the move rule on two of them. The board value, the solver's search and
// the move engine all decide a move here, so the rule lives in one place.
//
// Layout: colour ids (1..15) in nibbles, bottom slot lowest (bits 0..23, so at most 6 slots); the
// prisoner count in bits 24..27; the covered count in bits 28..30. Covered prisoners sit at the
// bottom, under every visible one.
#include <cstdint>

namespace velmora::rules {

constexpr int kMaxSlots = 6;
constexpr int kMaxColors = 15;  // ids 1..15 fit a nibble; 0 is an empty slot
constexpr int kMaxCovered = 7;

using Cell = uint32_t;

constexpr int Count(Cell w) {
  return static_cast<int>((w >> 24) & 15u);
}
constexpr int Covered(Cell w) {
  return static_cast<int>((w >> 28) & 7u);
}
constexpr int ColorAt(Cell w, int i) {
  return static_cast<int>((w >> (4 * i)) & 15u);
}
// The colour of the top prisoner; 0 for an empty cell.
constexpr int Top(Cell w) {
  return Count(w) == 0 ? 0 : ColorAt(w, Count(w) - 1);
}
// The colours alone, without the counts.
constexpr Cell Colors(Cell w) {
  return w & 0x00FFFFFFu;
}

// Every prisoner of the cell has one colour (true for an empty cell).
constexpr bool Uniform(Cell w) {
  const int n = Count(w);
  for (int i = 1; i < n; ++i) {
    if (ColorAt(w, i) != ColorAt(w, 0)) return false;
  }
  return true;
}

// Full of one colour: such a cell is done and frozen; nothing leaves it.
constexpr bool FullOfOne(Cell w, int slots) {
  return Count(w) == slots && Uniform(w);
}

// The run: the visible prisoners of one colour on top. 0 when the cell is empty or its top is covered.
constexpr int RunOf(Cell w) {
  const int top = Count(w) - 1;
  if (top < 0 || top < Covered(w)) return 0;
  const int c = ColorAt(w, top);
  int n = 0;
  for (int i = top; i >= Covered(w) && ColorAt(w, i) == c; --i) ++n;
  return n;
}

// What the move rule reads of a cell, in one pass over it.
struct Facts {
  int count = 0;
  int top = 0;          // colour id of the top prisoner, 0 when empty
  int run = 0;          // see RunOf
  bool uniform = true;  // see Uniform
  bool frozen = false;  // see FullOfOne
};

constexpr Facts FactsOf(Cell w, int slots) {
  Facts f;
  f.count = Count(w);
  if (f.count == 0) return f;
  const int top = f.count - 1;
  f.top = ColorAt(w, top);
  int other = top;  // down to the highest prisoner of another colour, -1 when there is none
  while (other >= 0 && ColorAt(w, other) == f.top) --other;
  f.uniform = other < 0;
  const int covered = Covered(w);
  const int stop = other > covered - 1 ? other : covered - 1;
  f.run = top < covered ? 0 : top - stop;
  f.frozen = f.uniform && f.count == slots;
  return f;
}

// How many prisoners the move from `source` onto `target` carries: the whole run when the target is
// empty or shows the run's colour on top and has room for all of it; 0 when the rule refuses the move
// (a frozen source, no visible run, another colour on top, too little room).
constexpr int Moving(const Facts& source, const Facts& target, int slots) {
  if (source.frozen || source.run == 0) return 0;
  if (target.count > 0 && target.top != source.top) return 0;
  return slots - target.count >= source.run ? source.run : 0;
}

constexpr int Moving(Cell source, Cell target, int slots) {
  return Moving(FactsOf(source, slots), FactsOf(target, slots), slots);
}

// The move from `source` onto `target`, when the rule accepts it: the run goes over whole, the
// source's highest covered prisoner is uncovered, and a target that ends full of one colour shows all.
// False (outputs untouched) when refused.
constexpr bool Step(Cell source, Cell target, int slots, Cell& newSource, Cell& newTarget) {
  const int run = Moving(source, target, slots);
  if (run == 0) return false;
  const int cs = Count(source);
  const int ct = Count(target);
  const Cell c = static_cast<Cell>(Top(source));
  Cell src = source & ((1u << (4 * (cs - run))) - 1u);
  int covered = Covered(source);
  if (covered > 0) --covered;
  src |= static_cast<Cell>(cs - run) << 24 | static_cast<Cell>(covered) << 28;
  Cell dst = Colors(target);
  for (int k = 0; k < run; ++k) dst |= c << (4 * (ct + k));
  dst |= static_cast<Cell>(ct + run) << 24;
  const int dstCovered = FullOfOne(dst, slots) ? 0 : Covered(target);
  dst |= static_cast<Cell>(dstCovered) << 28;
  newSource = src;
  newTarget = dst;
  return true;
}

// A cell from its colour ids, bottom first, with `covered` of them covered. The caller keeps within
// the limits above (Board::Valid checks them).
template <typename Ids>
constexpr Cell Pack(const Ids& prisoners, int covered) {
  Cell w = 0;
  int i = 0;
  for (int c : prisoners) w |= static_cast<Cell>(c) << (4 * i++);
  return w | (static_cast<Cell>(i) << 24) | (static_cast<Cell>(covered) << 28);
}

}  // namespace velmora::rules
