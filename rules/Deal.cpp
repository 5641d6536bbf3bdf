#include "rules/Deal.h"

#include <utility>

#include "rules/Random.h"

namespace velmora::rules {

namespace {

// [0, n - 1): the last entry is never drawn; a single entry is entry 0.
int DrawIndex(Pcg32& generator, int n) {
  return n == 1 ? 0 : generator.Range(0, n - 1);
}

// Some filled cell holds one colour only.
bool SomeCellComplete(const std::vector<int>& palette, const std::vector<int>& slots, int colours,
                      int slotsPerCell) {
  for (int k = 0; k < colours; ++k) {
    const size_t begin = static_cast<size_t>(k) * static_cast<size_t>(slotsPerCell);
    bool allSame = true;
    for (int j = 1; j < slotsPerCell; ++j) {
      if (palette[static_cast<size_t>(slots[begin + static_cast<size_t>(j)])] !=
          palette[static_cast<size_t>(slots[begin])]) {
        allSame = false;
        break;
      }
    }
    if (allSame) return true;
  }
  return false;
}

}  // namespace

bool DealColors(int level, const std::vector<int>& palette, int colours, int slotsPerCell, Dealt& out,
                std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (colours > static_cast<int>(palette.size())) {
    return fail("level " + std::to_string(level) + " needs " + std::to_string(colours) +
                " colours but the palette holds " + std::to_string(palette.size()));
  }
  if (colours < 2 || slotsPerCell < 2) {
    // Mixing could never reach a board without a complete cell.
    return fail("a level needs at least 2 colours and 2 slots per bottle");
  }
  Dealt dealt;
  Pcg32 pick(static_cast<uint64_t>(static_cast<uint32_t>(LevelSeed(level))));
  std::vector<int> pool(palette.size());
  for (size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i);
  for (int k = 0; k < colours; ++k) {
    const int a = DrawIndex(pick, static_cast<int>(pool.size()));
    dealt.picked.push_back(pool[static_cast<size_t>(a)]);
    pool.erase(pool.begin() + a);
  }
  for (int c : dealt.picked) dealt.slots.insert(dealt.slots.end(), static_cast<size_t>(slotsPerCell), c);

  Pcg32 mix(static_cast<uint32_t>(LevelSeed(level)));
  auto swap = [&](int a, int b) {
    if (a != b) std::swap(dealt.slots[static_cast<size_t>(a)], dealt.slots[static_cast<size_t>(b)]);
  };
  if (level == 1) {
    // The first level is dealt by hand so that it is won in a couple of moves.
    if (dealt.slots.size() > 7) {
      swap(0, 6);
      swap(1, 7);
    }
  } else {
    const int n = static_cast<int>(dealt.slots.size());
    const int minimumSwaps = 50 * colours;
    // DrawIndex(mix, n) for every draw (n is at least 4 here), with the range's arithmetic done once.
    const RangeOf slot(n - 1);
    for (int i = 0; i < minimumSwaps || SomeCellComplete(palette, dealt.slots, colours, slotsPerCell); ++i) {
      const int a = slot.Draw(mix);
      const int b = slot.Draw(mix);
      swap(a, b);
    }
  }
  dealt.mixingDraws = mix.Draws();
  out = std::move(dealt);
  return true;
}

bool DealBoard(int level, const std::vector<int>& palette, const LevelShape& shape, Board& out,
               std::string* error) {
  const int filled = shape.cells - shape.emptyCells;
  if (shape.cells < 1 || filled < 0) {
    if (error) *error = "level " + std::to_string(level) + " lays out no cells";
    return false;
  }
  Dealt dealt;
  if (!DealColors(level, palette, filled, shape.slots, dealt, error)) return false;
  // A colour's id is the first palette position holding it, plus one.
  auto idOf = [&](int position) {
    for (size_t i = 0; i < palette.size(); ++i) {
      if (palette[i] == palette[static_cast<size_t>(position)]) return static_cast<int>(i) + 1;
    }
    return position + 1;
  };
  Board board;
  board.slots = shape.slots;
  for (int b = 0; b < shape.cells; ++b) {
    std::vector<int> cell;
    if (b < filled) {
      for (int k = 0; k < shape.slots; ++k)
        cell.push_back(idOf(dealt.slots[static_cast<size_t>(b * shape.slots + k)]));
    }
    board.hidden.push_back(shape.covered && !cell.empty() ? shape.slots - 1 : 0);
    board.cells.push_back(std::move(cell));
  }
  if (!board.Valid(error)) return false;
  out = std::move(board);
  return true;
}

}  // namespace velmora::rules
