#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "solver/StateTable.h"

namespace velmora::solver {

namespace {

using rules::Cell;
using rules::ColorAt;
using rules::Count;
using rules::Covered;
using rules::FullOfOne;
using rules::kMaxCells;
using rules::kMaxColors;

struct State {
  std::array<Cell, kMaxCells> cell{};
};

struct Shape {
  int cells = 0;
  int slots = 0;
  bool covers = false;   // a level with covered prisoners keeps their counts in the key
  int bits = 0;          // per cell in the key
  int words = 0;         // 64-bit words per key
  uint32_t whole = 0;    // bit c: colour c has exactly one cell's worth of prisoners on the board
  uint32_t present = 0;  // bit c: colour c is on the board
  std::array<uint8_t, kMaxColors + 1> fills{};  // per colour, the cells it fills when won (at least 1)
};

bool Won(const State& s, const Shape& shape) {
  for (int i = 0; i < shape.cells; ++i) {
    if (Count(s.cell[i]) != 0 && !FullOfOne(s.cell[i], shape.slots)) return false;
  }
  return true;
}

// The move from -> to on s, into child; false when the rule refuses it.
bool Step(const State& s, const Shape& shape, int from, int to, State& child) {
  Cell source = 0, target = 0;
  if (!rules::Step(s.cell[from], s.cell[to], shape.slots, source, target)) return false;
  child = s;
  child.cell[from] = source;
  child.cell[to] = target;
  return true;
}

// A cell as it stands in a key: its colours, and on a board with covers the covered count right above
// them, inside the cell's bits of the key.
inline Cell KeyForm(Cell w, const Shape& shape) {
  return rules::Colors(w) | (shape.covers ? static_cast<Cell>(Covered(w)) << (4 * shape.slots) : 0u);
}

using Sorted = std::array<Cell, kMaxCells>;

// The cells of a state in key form, sorted.
void SortedOf(const State& s, const Shape& shape, Sorted& sorted) {
  for (int i = 0; i < shape.cells; ++i) sorted[i] = KeyForm(s.cell[i], shape);
  std::sort(sorted.begin(), sorted.begin() + shape.cells);
}

// The sorted cells after a move changed two of them (a and b became newA and newB): one pass over the
// parent's instead of sorting again.
void SortedAfter(const Sorted& parent, const Shape& shape, Cell a, Cell b, Cell newA, Cell newB,
                 Sorted& out) {
  if (newB < newA) std::swap(newA, newB);
  bool dropA = true, dropB = true;
  int k = 0;
  bool placedA = false, placedB = false;
  for (int i = 0; i < shape.cells; ++i) {
    const Cell v = parent[i];
    if (dropA && v == a) {
      dropA = false;
      continue;
    }
    if (dropB && v == b) {
      dropB = false;
      continue;
    }
    if (!placedA && newA <= v) {
      out[k++] = newA;
      placedA = true;
    }
    if (placedA && !placedB && newB <= v) {
      out[k++] = newB;
      placedB = true;
    }
    out[k++] = v;
  }
  if (!placedA) out[k++] = newA;
  if (!placedB) out[k++] = newB;
}

// Sorted cells packed bit to bit into a key.
void PackKey(const Sorted& sorted, const Shape& shape, uint64_t* key) {
  std::memset(key, 0, sizeof(uint64_t) * static_cast<size_t>(shape.words));
  int bit = 0;
  for (int i = 0; i < shape.cells; ++i) {
    const uint64_t v = sorted[i];
    key[bit / 64] |= v << (bit % 64);
    if (bit % 64 + shape.bits > 64) key[bit / 64 + 1] |= v >> (64 - bit % 64);
    bit += shape.bits;
  }
}

// The key of a state: its cells sorted, packed bit to bit. Cells that differ only in place are one.
void KeyOf(const State& s, const Shape& shape, uint64_t* key) {
  Sorted sorted;
  SortedOf(s, shape, sorted);
  PackKey(sorted, shape, key);
}

// The runs of one colour in a cell, covers not counted apart: one more than the places where a
// prisoner's colour differs from the one under it. The places are marked one bit a nibble and added
// up by a multiply into the top nibble (no popcount call on targets without the instruction).
inline int Stacks(Cell w) {
  const int n = Count(w);
  if (n == 0) return 0;
  const uint32_t x = rules::Colors(w);
  uint32_t diff = (x ^ (x >> 4)) & ((1u << (4 * (n - 1))) - 1u);
  diff = (diff | diff >> 1 | diff >> 2 | diff >> 3) & 0x111111u;
  return 1 + static_cast<int>(((diff * 0x111111u) >> 20) & 15u);
}

// A lower bound on the moves left, the larger of two counts that each never overestimate:
//
// Joins: per colour, its separate stacks less the cells it fills (a move joins at most two stacks),
// plus one for each of those cells it is not yet at the bottom of (only a move into an empty cell puts
// it there, and that joins nothing). Summed over the cells, as the colours on a board never change.
//
// Moves out: every move leaves one cell, so the moves out of each cell that its own prisoners need add
// up. Everything above a cell's bottom stack must leave it, one stack per move at least (two stacks of
// one colour with another between never leave together: the one above goes first), and a covered
// prisoner is shown only by a move out of its cell, one per move; so a cell whose bottom stack stays
// needs at least the larger of its stacks above the bottom one and its covered prisoners above the
// bottom stack plus one. A cell whose bottom stack leaves too needs the larger of all its stacks and
// its covered prisoners plus one. Per colour only as many bottom stacks as the cells it fills can stay
// (the cell of one that stays ends as that colour's); the others leave, the ones kept being those that
// save the most. Both counts drop by at most one a move, so the bound is consistent.
int Bound(const State& s, const Shape& shape) {
  int stacks = 0, out = 0;
  std::array<uint8_t, kMaxColors + 1> bottoms{};
  // Per colour, what staying saves each cell it is at the bottom of (moves out if it left, less if it
  // stayed); read only for a colour at the bottom of more cells than it fills.
  std::array<std::array<uint8_t, kMaxCells>, kMaxColors + 1> saving;
  for (int i = 0; i < shape.cells; ++i) {
    const Cell w = s.cell[i];
    const int n = Count(w);
    if (n == 0) continue;
    const int cellStacks = Stacks(w);
    stacks += cellStacks;
    const int c = ColorAt(w, 0);
    // The bottom stack's height: the nibbles from the bottom that equal the bottom one.
    const uint32_t other = rules::Colors(w) ^ (static_cast<uint32_t>(c) * 0x111111u);
    const int b = other == 0 ? n : std::min(n, std::countr_zero(other) / 4);
    const int covered = Covered(w);
    const int stay = b == n ? 0 : std::max(cellStacks - 1, covered - b + 1);
    const int leave = std::max(cellStacks, covered + 1);
    out += stay;
    saving[static_cast<size_t>(c)][bottoms[static_cast<size_t>(c)]++] = static_cast<uint8_t>(leave - stay);
  }
  int joins = stacks;
  for (uint32_t present = shape.present; present != 0; present &= present - 1) {
    const size_t c = static_cast<size_t>(std::countr_zero(present));
    const int fills = shape.fills[c];
    const int at = bottoms[c];
    joins += -fills + std::max(0, fills - at);
    if (at > fills) {
      // The bottoms that leave are the ones that save least by staying.
      std::sort(saving[c].begin(), saving[c].begin() + at);
      for (int j = 0; j < at - fills; ++j) out += saving[c][static_cast<size_t>(j)];
    }
  }
  return std::max(joins, out);
}

struct Prepared {
  Shape shape;
  State start;
};

Prepared Prepare(const Board& board) {
  Prepared p;
  p.shape.cells = static_cast<int>(board.cells.size());
  p.shape.slots = board.slots;
  p.shape.covers = std::any_of(board.hidden.begin(), board.hidden.end(), [](int h) { return h > 0; });
  p.shape.bits = 4 * board.slots + (p.shape.covers ? 3 : 0);
  p.shape.words = (p.shape.cells * p.shape.bits + 63) / 64;
  std::array<int, kMaxColors + 1> total{};
  for (int i = 0; i < p.shape.cells; ++i) {
    p.start.cell[i] = board.Packed(i);
    for (int c : board.cells[static_cast<size_t>(i)]) ++total[static_cast<size_t>(c)];
  }
  for (int c = 1; c <= kMaxColors; ++c) {
    if (total[static_cast<size_t>(c)] == board.slots) p.shape.whole |= 1u << c;
    if (total[static_cast<size_t>(c)] > 0) p.shape.present |= 1u << c;
    const int fills = std::max(1, total[static_cast<size_t>(c)] / board.slots);
    p.shape.fills[static_cast<size_t>(c)] = static_cast<uint8_t>(fills);
  }
  return p;
}

struct Scored {
  int score;
  uint8_t from, to;
};

// The moves worth trying from s, the most promising first. Left out, as they lead to a state equal
// to one already tried: a move into a second empty cell, and moving a whole settled cell into an
// empty one.
//
// With `complete`, a move that fills a cell of one colour is the only move given when there is one.
// That loses nothing when the colour has exactly a cell's worth of prisoners and the target has no
// covered ones: the colour's prisoners are then the target's and the run moved, and in any way to a
// win from here the two parts only ever go into empty cells until they meet in one full cell, so the
// same way with those moves left out wins from after the move, in fewer moves (which also keeps the
// fewest-moves search exact).
int Candidates(const State& s, const Shape& shape, std::array<Scored, kMaxCells * kMaxCells>& out,
               bool bestFirst = true, bool complete = false) {
  // What the scoring reads of each cell, read once.
  // Kept field by field: copying whole fact records in and out of an array stalls on the stores.
  std::array<uint8_t, kMaxCells> count{}, top{}, run{};
  std::array<bool, kMaxCells> uniform{}, plain{}, frozen{};
  auto facts = [&](int i) {
    rules::Facts f;
    f.count = count[i];
    f.top = top[i];
    f.run = run[i];
    f.uniform = uniform[i];
    f.frozen = frozen[i];
    return f;
  };
  int firstEmpty = -1;
  for (int i = 0; i < shape.cells; ++i) {
    const Cell w = s.cell[i];
    const rules::Facts f = rules::FactsOf(w, shape.slots);
    run[i] = static_cast<uint8_t>(f.run);
    frozen[i] = f.frozen;
    count[i] = static_cast<uint8_t>(f.count);
    top[i] = static_cast<uint8_t>(f.top);
    uniform[i] = f.uniform;
    plain[i] = f.uniform && Covered(w) == 0;  // one colour from the bottom up
    if (f.count == 0 && firstEmpty < 0) firstEmpty = i;
  }
  // Per top colour, the cells showing it: a target is one of those or the first empty cell.
  std::array<uint32_t, kMaxColors + 1> byTop{};
  for (int i = 0; i < shape.cells; ++i) {
    if (count[i] > 0) byTop[top[i]] |= 1u << i;
  }
  static_assert(kMaxCells <= 32, "a target mask holds every cell");
  int n = 0;
  for (int from = 0; from < shape.cells; ++from) {
    if (run[from] == 0 || frozen[from]) continue;
    const int cs = count[from];
    const bool covered = Covered(s.cell[from]) > 0;
    uint32_t targets = byTop[top[from]] & ~(1u << from);
    if (firstEmpty >= 0 && !plain[from]) targets |= 1u << firstEmpty;
    for (; targets != 0; targets &= targets - 1) {
      const int to = std::countr_zero(targets);
      const int ct = count[to];
      const int moving = rules::Moving(facts(from), facts(to), shape.slots);
      if (moving == 0) continue;
      if (complete && plain[to] && ct > 0 && ct + moving == shape.slots && (shape.whole >> top[to] & 1u)) {
        out[0] = {0, static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
        return 1;
      }
      int score = 0;
      if (ct > 0) {
        score = 50;
        if (plain[to]) score += 30;  // onto its own colour's cell
        if (ct + moving == shape.slots && uniform[to]) score += 100;
        if (cs == moving) score += 10;  // frees a cell
      } else if (covered || cs > moving) {
        score = 5 + (covered ? 3 : 0);
      }
      out[static_cast<size_t>(n++)] = {score, static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
    }
  }
  // Best first, equal scores in the order found (an insertion sort: a few dozen moves, no buffer).
  for (int i = 1; bestFirst && i < n; ++i) {
    const Scored m = out[static_cast<size_t>(i)];
    int j = i;
    for (; j > 0 && out[static_cast<size_t>(j - 1)].score < m.score; --j)
      out[static_cast<size_t>(j)] = out[static_cast<size_t>(j - 1)];
    out[static_cast<size_t>(j)] = m;
  }
  return n;
}

bool Cancelled(const Limits& limits) {
  return limits.cancel && limits.cancel->load(std::memory_order_relaxed);
}

std::vector<State> Replay(const State& start, const Shape& shape, const std::vector<Move>& moves) {
  std::vector<State> states{start};
  for (const Move& m : moves) {
    State next;
    Step(states.back(), shape, m.from, m.to, next);
    states.push_back(next);
  }
  return states;
}

// Where a later position of the solution is one move from an earlier one, jump there. The later
// position may have its cells in other places; the rest of the moves are renamed to match. The keys of
// the positions are indexed once, and again only after a jump changed the solution.
std::vector<Move> Shorten(const State& start, const Shape& shape, std::vector<Move> moves) {
  std::array<Scored, kMaxCells * kMaxCells> candidates;
  const size_t words = static_cast<size_t>(shape.words);
  std::vector<State> states;
  std::vector<uint64_t> keys;
  StateTable last(shape.words, moves.size() + 1);  // a position's key -> its last place in the solution
  auto index = [&] {
    states = Replay(start, shape, moves);
    keys.assign(states.size() * words, 0);
    for (size_t j = 0; j < states.size(); ++j) KeyOf(states[j], shape, &keys[j * words]);
    last.Clear();
    for (size_t j = states.size(); j-- > 0;) last.Insert(&keys[j * words], static_cast<uint32_t>(j));
  };
  index();
  std::vector<uint64_t> key(words);
  for (size_t i = 0; i < moves.size(); ++i) {
    size_t best = 0;
    State bestChild;
    Move bestMove;
    const int n = Candidates(states[i], shape, candidates);
    for (int k = 0; k < n; ++k) {
      State child;
      Step(states[i], shape, candidates[k].from, candidates[k].to, child);
      KeyOf(child, shape, key.data());
      const uint32_t* at = last.Find(key.data());
      if (at && *at >= i + 2 && *at > best) {
        best = *at;
        bestChild = child;
        bestMove = {candidates[k].from, candidates[k].to};
      }
    }
    if (best == 0) continue;
    // Which cell of the shortcut stands for each cell of the later position.
    std::array<int, kMaxCells> rename{};
    std::array<bool, kMaxCells> taken{};
    for (int c = 0; c < shape.cells; ++c) {
      for (int q = 0; q < shape.cells; ++q) {
        if (!taken[q] && bestChild.cell[q] == states[best].cell[c]) {
          rename[c] = q;
          taken[q] = true;
          break;
        }
      }
    }
    std::vector<Move> shorter(moves.begin(), moves.begin() + static_cast<long>(i));
    shorter.push_back(bestMove);
    for (size_t j = best; j < moves.size(); ++j)
      shorter.push_back({rename[moves[j].from], rename[moves[j].to]});
    moves = std::move(shorter);
    index();
  }
  return moves;
}

// A frame per position on the way down Decide's search; the moves still to try of all of them side by
// side in `pending`, so a frame is small and nothing is cleared for it.
struct Frame {
  State state;
  Sorted sorted;   // its cells in key form, sorted
  uint32_t begin;  // its moves in pending
  uint32_t next;
  bool proven;  // the check's search: every move tried so far led to a position proven lost
};

// A frame's move played: the child, its sorted cells (from the frame's, without sorting again) and its
// key.
void PlayFromFrame(const Frame& top, const Shape& shape, const Scored& m, State& child, Sorted& sorted,
                   uint64_t* key) {
  Step(top.state, shape, m.from, m.to, child);
  SortedAfter(top.sorted, shape, KeyForm(top.state.cell[m.from], shape), KeyForm(top.state.cell[m.to], shape),
              KeyForm(child.cell[m.from], shape), KeyForm(child.cell[m.to], shape), sorted);
  PackKey(sorted, shape, key);
}

struct DecideScratch {
  std::unique_ptr<StateTable> seen;
  std::vector<Scored> pending;
  std::vector<Frame> stack;
  bool busy = false;

  // After a search: what grew past a check's size is given back.
  void Done() {
    busy = false;
    pending.clear();
    stack.clear();
    if (seen && seen->Capacity() > kKeep) seen.reset();
    if (pending.capacity() > kKeep) pending = {};
    if (stack.capacity() > kKeep / 8) stack = {};
  }
  static constexpr size_t kKeep = 1u << 14;
};

// This thread's scratch, emptied for a search on keys of `words` words. A search started from inside
// another on the same thread (never done today) gets one of its own, held in `own`.
DecideScratch& Scratch(int words, size_t expected, std::unique_ptr<DecideScratch>& own) {
  thread_local DecideScratch scratch;
  DecideScratch* use = &scratch;
  if (scratch.busy) {
    own = std::make_unique<DecideScratch>();
    use = own.get();
  }
  use->busy = true;
  if (!use->seen || use->seen->Words() != words) {
    use->seen = std::make_unique<StateTable>(words, expected);
  } else {
    use->seen->Clear();
  }
  use->pending.reserve(4096);
  use->stack.reserve(256);
  return *use;
}

// The thread's scratch (or a search's own, when a search runs inside another) for one search, handed
// back when the search ends, however it ends.
struct ScratchLease {
  std::unique_ptr<DecideScratch> own;
  DecideScratch& scratch;
  ScratchLease(int words, size_t expected) : scratch(Scratch(words, expected, own)) {}
  ~ScratchLease() { scratch.Done(); }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
};

}  // namespace

int LowerBound(const Board& board) {
  if (!board.Valid()) return 0;
  const Prepared p = Prepare(board);
  return Bound(p.start, p.shape);
}

// What a CheckMemory holds, for boards of one shape.
struct CheckMemory::Tables {
  int cells = -1;
  int slots = 0;
  bool covers = false;
  int words = 0;
  // Positions proven lost (kLost) or won (kWon): one table, so a position reached is looked up once.
  // It grows a little at a time: when it is half full a table twice its size takes over, and each
  // position added after that brings a few of the old one's along, so no one check pays for moving
  // them all. Until they are all over, a lookup asks the new table and then the old one.
  std::unique_ptr<StateTable> known;
  std::unique_ptr<StateTable> moving;  // the old table, while its positions move over
  size_t movingSlot = 0;               // its next slot to move
  uint64_t lost = 0, won = 0;
  static constexpr uint32_t kLost = 1, kWon = 2;
  size_t room = CheckMemory::kRoom;          // positions before the table first grows
  static constexpr size_t kMovedPerAdd = 8;  // old slots looked at per position added

  // Held for boards of this shape; emptied and set to it when it held another.
  void Fit(const Shape& shape) {
    if (cells == shape.cells && slots == shape.slots && covers == shape.covers) return;
    cells = shape.cells;
    slots = shape.slots;
    covers = shape.covers;
    words = shape.words;
    known = std::make_unique<StateTable>(words, room);
    moving.reset();
    lost = won = 0;
  }
  // A table this size is far past what one level's checks prove (a few MB on the largest board);
  // past it, it starts again.
  static constexpr uint64_t kMaxKnown = 1u << 16;
  void Add(const uint64_t* key, uint64_t hash, uint32_t what) {
    if (lost + won >= kMaxKnown) {
      known->Clear();
      moving.reset();
      lost = won = 0;
    }
    if (moving && moving->Find(key, hash)) return;
    if (!moving && (known->Size() + 1) * 2 > known->Capacity()) {
      // Where the table would grow all at once: the next one has room for everything here and all
      // that is added while these move over, so it never does that itself.
      moving = std::move(known);
      known = std::make_unique<StateTable>(words, moving->Capacity());
      movingSlot = 0;
    }
    if (known->Emplace(key, what, hash).second) ++(what == kLost ? lost : won);
    if (moving) MoveSome();
  }
  void MoveSome() {
    for (size_t k = 0; k < kMovedPerAdd && movingSlot < moving->Capacity(); ++k, ++movingSlot) {
      if (const uint32_t* value = moving->SlotValue(movingSlot)) {
        const uint64_t* key = moving->SlotKey(movingSlot);
        known->Emplace(key, *value, known->HashOf(key));
      }
    }
    if (movingSlot >= moving->Capacity()) moving.reset();
  }
  void Add(const uint64_t* key, uint32_t what) { Add(key, known->HashOf(key), what); }
  uint32_t Find(const uint64_t* key, uint64_t hash) const {
    const uint32_t* at = known->Find(key, hash);
    if (!at && moving) at = moving->Find(key, hash);
    return at ? *at : 0;
  }
  uint32_t Find(const uint64_t* key) const { return Find(key, known->HashOf(key)); }
};

struct MemoryAccess {
  static std::mutex& Mutex(CheckMemory& m) { return m.mutex_; }
  static CheckMemory::Tables& Tables(CheckMemory& m) { return *m.tables_; }
};

CheckMemory::CheckMemory(size_t room) : tables_(std::make_unique<Tables>()) {
  tables_->room = room;
}
CheckMemory::~CheckMemory() = default;

void CheckMemory::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t room = tables_->room;
  tables_ = std::make_unique<Tables>();
  tables_->room = room;
}
uint64_t CheckMemory::LostPositions() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_->lost;
}
uint64_t CheckMemory::WonPositions() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_->won;
}

namespace {

// Decide's search.
Result Search(const Board& board, const Limits& limits) {
  Result result;
  if (!board.Valid()) return result;
  const Prepared p = Prepare(board);
  const Shape& shape = p.shape;
  if (Won(p.start, shape)) {
    result.outcome = Outcome::Solved;
    result.states = 1;
    return result;
  }
  // Kept from search to search on this thread, so a check after each landing allocates nothing.
  ScratchLease lease(shape.words, limits.expectedStates);
  StateTable& seen = *lease.scratch.seen;
  std::vector<Scored>& pending = lease.scratch.pending;
  std::vector<Frame>& stack = lease.scratch.stack;
  std::vector<uint64_t> key(static_cast<size_t>(shape.words));
  KeyOf(p.start, shape, key.data());
  seen.Insert(key.data(), 0);
  std::array<Scored, kMaxCells * kMaxCells> candidates;
  auto enter = [&](const State& state, const Sorted& sorted) {
    const int n = Candidates(state, shape, candidates);
    const uint32_t begin = static_cast<uint32_t>(pending.size());
    pending.insert(pending.end(), candidates.begin(), candidates.begin() + n);
    stack.push_back({state, sorted, begin, begin, false});
  };
  Sorted sorted;
  SortedOf(p.start, shape, sorted);
  enter(p.start, sorted);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == pending.size()) {
      pending.resize(top.begin);
      stack.pop_back();
      continue;
    }
    const Scored m = pending[top.next++];
    State child;
    PlayFromFrame(top, shape, m, child, sorted, key.data());
    if (!seen.Insert(key.data(), 0)) continue;
    if (limits.maxStates && seen.Size() > limits.maxStates) {
      result.states = seen.Size();
      return result;
    }
    if ((seen.Size() & 1023u) == 0 && Cancelled(limits)) {
      result.states = seen.Size();
      return result;
    }
    if (Won(child, shape)) {
      std::vector<Move> moves;
      for (const Frame& f : stack) {
        const Scored& used = pending[f.next - 1];
        moves.push_back({used.from, used.to});
      }
      result.outcome = Outcome::Solved;
      result.moves = limits.shorten ? Shorten(p.start, shape, std::move(moves)) : std::move(moves);
      result.states = seen.Size();
      return result;
    }
    enter(child, sorted);
  }
  result.outcome = Outcome::Unsolvable;
  result.states = seen.Size();
  return result;
}

}  // namespace

// The check's search: depth-first as Decide's, but every position it reaches is looked up in the
// memory first, moves that fill a cell of one colour are the only ones tried where they are safe (see
// Candidates), and what it proves goes back into the memory: the way down to a win or to a position
// known won, and every position whose moves all lead to positions proven lost. It stops after a slice
// of new positions and goes on from there on the next Run.
//
// In the table of positions seen, 1 marks a position proven lost; 0 one still open or not proven,
// such as one whose moves come back to a position still being searched.
struct CheckRun::Search {
  enum class Phase { Start, Searching, Storing, Done };

  Board board;
  CheckMemory& memory;
  Limits limits;
  Prepared p;
  Phase phase = Phase::Start;
  Result result;
  uint64_t spent = 0;
  std::vector<uint64_t> key;
  // Taken when the search proper starts and given back when it ends, however it ends.
  std::unique_ptr<ScratchLease> lease;
  size_t storeSlot = 0;  // Storing: the next slot of the seen table to hand to the memory
  std::array<Scored, kMaxCells * kMaxCells> candidates;

  Search(const Board& b, CheckMemory& m, const Limits& l) : board(b), memory(m), limits(l) {}

  void Finish(Outcome outcome, uint64_t states) {
    result.outcome = outcome;
    result.states = states;
    phase = Phase::Done;
    lease.reset();
  }
  void GiveUp(uint64_t states) { Finish(Outcome::GaveUp, states); }

  // The board itself and the boards one move on, read from the memory; then the search set up.
  void Begin(CheckMemory::Tables& known) {
    if (!board.Valid()) return GiveUp(0);
    p = Prepare(board);
    const Shape& shape = p.shape;
    if (Won(p.start, shape)) return Finish(Outcome::Solved, 1);
    const size_t words = static_cast<size_t>(shape.words);
    known.Fit(shape);
    key.assign(words, 0);
    KeyOf(p.start, shape, key.data());
    if (const uint32_t at = known.Find(key.data())) {
      return Finish(at == known.kLost ? Outcome::Unsolvable : Outcome::Solved, 0);
    }
    {
      // One move onto a position known won (the solution found before, most often) settles it too.
      std::vector<uint64_t> next(words);
      const int n = Candidates(p.start, shape, candidates, false);
      for (int k = 0; k < n; ++k) {
        State child;
        Step(p.start, shape, candidates[k].from, candidates[k].to, child);
        KeyOf(child, shape, next.data());
        if (known.Find(next.data()) == known.kWon) {
          known.Add(key.data(), known.kWon);
          return Finish(Outcome::Solved, 1);
        }
      }
    }
    // Room for a large check from the start: growing the table all at once would be one long slice.
    lease = std::make_unique<ScratchLease>(shape.words, std::max<size_t>(limits.expectedStates, 1u << 13));
    lease->scratch.seen->Insert(key.data(), 0);
    Sorted sorted;
    SortedOf(p.start, shape, sorted);
    Enter(p.start, sorted);
    phase = Phase::Searching;
  }

  void Enter(const State& state, const Sorted& sorted) {
    std::vector<Scored>& pending = lease->scratch.pending;
    const int n = Candidates(state, p.shape, candidates, true, true);
    const uint32_t begin = static_cast<uint32_t>(pending.size());
    pending.insert(pending.end(), candidates.begin(), candidates.begin() + n);
    lease->scratch.stack.push_back({state, sorted, begin, begin, true});
  }

  // Up to `budget` units (a move tried, a position proven lost on the way back); returns what is left.
  uint64_t Explore(CheckMemory::Tables& known, uint64_t budget) {
    const Shape& shape = p.shape;
    StateTable& seen = *lease->scratch.seen;
    std::vector<Scored>& pending = lease->scratch.pending;
    std::vector<Frame>& stack = lease->scratch.stack;
    Sorted sorted;
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next == pending.size()) {
        const bool proven = top.proven;
        if (proven) {
          if (budget == 0) return 0;
          --budget;
          ++spent;
          PackKey(top.sorted, shape, key.data());
          const uint64_t hash = seen.HashOf(key.data());
          *seen.Find(key.data(), hash) = 1;
          known.Add(key.data(), hash, known.kLost);
        }
        pending.resize(top.begin);
        stack.pop_back();
        if (!proven && !stack.empty()) stack.back().proven = false;
        continue;
      }
      if (budget == 0) return 0;
      --budget;
      ++spent;
      const Scored m = pending[top.next++];
      State child;
      PlayFromFrame(top, shape, m, child, sorted, key.data());
      const uint64_t hash = seen.HashOf(key.data());
      const auto [mark, added] = seen.Emplace(key.data(), 0, hash);
      if (!added) {
        if (*mark != 1) top.proven = false;
        continue;
      }
      if ((limits.maxStates && seen.Size() > limits.maxStates) ||
          ((seen.Size() & 1023u) == 0 && Cancelled(limits))) {
        GiveUp(seen.Size());
        return budget;
      }
      const uint32_t at = known.Find(key.data(), hash);
      if (at == known.kLost) {
        *mark = 1;
        continue;
      }
      if (at == known.kWon || Won(child, shape)) {
        known.Add(key.data(), hash, known.kWon);
        for (const Frame& f : stack) {
          PackKey(f.sorted, shape, key.data());
          known.Add(key.data(), known.kWon);
        }
        Finish(Outcome::Solved, seen.Size());
        return budget;
      }
      Enter(child, sorted);
    }
    // Every position the search reached is lost: none of them leads to a win. Those not yet proven on
    // the way back go to the memory next.
    result.states = seen.Size();
    phase = Phase::Storing;
    storeSlot = 0;
    return budget;
  }

  // Hands the positions not proven on the way back to the memory, a budget's worth at a time.
  uint64_t Store(CheckMemory::Tables& known, uint64_t budget) {
    const StateTable& seen = *lease->scratch.seen;
    const size_t end = seen.Capacity();
    while (storeSlot < end) {
      const uint32_t* mark = seen.SlotValue(storeSlot);
      if (mark && *mark != 1) {
        if (budget == 0) return 0;
        --budget;
        ++spent;
        known.Add(seen.SlotKey(storeSlot), known.kLost);
      }
      ++storeSlot;
    }
    Finish(Outcome::Unsolvable, result.states);
    return budget;
  }

  bool Run(uint64_t budget) {
    if (phase == Phase::Done) return true;
    std::lock_guard<std::mutex> lock(MemoryAccess::Mutex(memory));
    CheckMemory::Tables& known = MemoryAccess::Tables(memory);
    if (phase == Phase::Start) {
      Begin(known);
      if (phase == Phase::Done) return true;
    }
    // Another check may have used the memory for a board of another shape meanwhile.
    known.Fit(p.shape);
    if (Cancelled(limits)) {
      GiveUp(lease->scratch.seen->Size());
      return true;
    }
    if (phase == Phase::Searching) budget = Explore(known, budget);
    if (phase == Phase::Storing) Store(known, budget);
    return phase == Phase::Done;
  }
};

CheckRun::CheckRun(const Board& board, CheckMemory& memory, const Limits& limits)
    : search_(std::make_unique<Search>(board, memory, limits)) {}
CheckRun::~CheckRun() = default;

bool CheckRun::Run(uint64_t budget) {
  return search_->Run(budget);
}
bool CheckRun::Done() const {
  return search_->phase == Search::Phase::Done;
}
const Result& CheckRun::result() const {
  return search_->result;
}
uint64_t CheckRun::Spent() const {
  return search_->spent;
}

CheckAhead::CheckAhead(const Board& board, CheckMemory& memory, const Limits& limits)
    : memory_(memory), limits_(limits) {
  if (!board.Valid()) return;
  const int n = static_cast<int>(board.cells.size());
  for (int from = 0; from < n; ++from) {
    for (int to = 0; to < n; ++to) {
      Board next = board;
      if (rules::ApplyMove(next, {from, to})) boards_.push_back(std::move(next));
    }
  }
}
CheckAhead::~CheckAhead() = default;

bool CheckAhead::Run(uint64_t budget) {
  while (!Done()) {
    if (Cancelled(limits_)) {
      run_.reset();
      next_ = boards_.size();
      break;
    }
    if (!run_) {
      if (budget == 0) return false;
      --budget;
      ++spent_;
      run_ = std::make_unique<CheckRun>(boards_[next_++], memory_, limits_);
    }
    const uint64_t before = run_->Spent();
    const bool done = run_->Run(budget);
    const uint64_t used = run_->Spent() - before;
    spent_ += used;
    budget -= std::min(budget, used);
    if (!done) return false;
    run_.reset();
  }
  return true;
}

Result Decide(const Board& board, const Limits& limits) {
  return Search(board, limits);
}

Result Check(const Board& board, CheckMemory& memory, const Limits& limits) {
  CheckRun run(board, memory, limits);
  run.Run(UINT64_MAX);
  return run.result();
}

namespace {

// The cells of a key back as a state, in the key's (sorted) order. The key keeps the colours and, on
// a board with covers, the covered counts; the prisoner count is the run of filled nibbles.
State FromKey(const uint64_t* key, const Shape& shape) {
  State s;
  const uint64_t mask = (uint64_t{1} << shape.bits) - 1;
  int bit = 0;
  for (int i = 0; i < shape.cells; ++i) {
    uint64_t v = key[bit / 64] >> (bit % 64);
    if (bit % 64 + shape.bits > 64) v |= key[bit / 64 + 1] << (64 - bit % 64);
    v &= mask;
    const Cell colours = static_cast<Cell>(v & ((uint64_t{1} << (4 * shape.slots)) - 1));
    const Cell covered = shape.covers ? static_cast<Cell>((v >> (4 * shape.slots)) & 7u) : 0u;
    // Colour ids are never 0, so the filled nibbles run from the bottom up to the highest set bit.
    const int count = colours == 0 ? 0 : (35 - std::countl_zero(colours)) / 4;
    s.cell[i] = colours | static_cast<Cell>(count) << 24 | covered << 28;
    bit += shape.bits;
  }
  return s;
}

// Positions by id: their keys side by side, and an open-addressing index from a key to its id.
class Positions {
 public:
  explicit Positions(int words) : words_(static_cast<size_t>(words)), slots_(1u << 12, Slot{kNone, 0}) {}

  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t Size() const { return static_cast<uint32_t>(keys_.size() / words_); }
  const uint64_t* Key(uint32_t id) const { return &keys_[id * words_]; }

  uint32_t Find(const uint64_t* key) const { return Find(key, Hash(key)); }
  // The key's hash, with its first index slot asked of memory ahead of a Find with that hash.
  uint64_t Prefetch(const uint64_t* key) const {
    const uint64_t h = Hash(key);
    __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
    return h;
  }
  uint32_t Find(const uint64_t* key, uint64_t h) const {
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t slot = h & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      const Slot& at = slots_[slot];
      if (at.id == kNone || (at.tag == tag && Same(at.id, key))) return at.id;
    }
  }
  // A new position; the key must not be there yet.
  uint32_t Add(const uint64_t* key) {
    if ((Size() + 1) * 10 > slots_.size() * 7) Grow();
    const uint32_t id = Size();
    keys_.insert(keys_.end(), key, key + words_);
    Place(id);
    return id;
  }

 private:
  uint64_t Hash(const uint64_t* key) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < words_; ++i) {
      h ^= key[i];
      h *= 0xBF58476D1CE4E5B9ull;
      h ^= h >> 29;
    }
    return h ^ (h >> 32);
  }
  bool Same(uint32_t id, const uint64_t* key) const {
    return std::memcmp(Key(id), key, sizeof(uint64_t) * words_) == 0;
  }
  // The id with the top half of its key's hash, so most probes settle without reading a key.
  struct Slot {
    uint32_t id;
    uint32_t tag;
  };
  void Place(uint32_t id) {
    const uint64_t h = Hash(Key(id));
    size_t slot = h & (slots_.size() - 1);
    while (slots_[slot].id != kNone) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = {id, static_cast<uint32_t>(h >> 32)};
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, Slot{kNone, 0});
    for (uint32_t id = 0; id < Size(); ++id) Place(id);
  }

  size_t words_;
  std::vector<uint64_t> keys_;
  std::vector<Slot> slots_;
};

}  // namespace

Result SolveOptimal(const Board& board, const Limits& limits) {
  Result result;
  if (!board.Valid()) return result;
  const Prepared p = Prepare(board);
  const Shape& shape = p.shape;
  // One entry per distinct position, in its canonical (sorted) form: the search expands the key's own
  // cells, so a position is stored once, as its key. The moves are found again in the board's own cell
  // order at the end.
  struct Node {
    uint32_t parent;
    uint16_t g;
  };
  struct Open {
    uint32_t id;
    uint16_t g;
  };
  Positions positions(shape.words);
  std::vector<Node> nodes;
  std::vector<uint64_t> key(static_cast<size_t>(shape.words));
  KeyOf(p.start, shape, key.data());
  positions.Add(key.data());
  nodes.push_back({UINT32_MAX, 0});
  // Open positions by f = g + bound; within one f the newest first, which dives toward the goal. An
  // entry whose g is no longer its position's was overtaken by a shorter way there.
  std::vector<std::vector<Open>> open(64);
  auto push = [&](uint32_t id, uint16_t g, int f) {
    if (static_cast<size_t>(f) >= open.size()) open.resize(static_cast<size_t>(f) + 16);
    open[static_cast<size_t>(f)].push_back({id, g});
  };
  push(0, 0, Bound(p.start, shape));
  std::array<Scored, kMaxCells * kMaxCells> candidates;
  const size_t words = static_cast<size_t>(shape.words);
  std::vector<uint64_t> childKeys(candidates.size() * words);
  std::array<uint64_t, kMaxCells * kMaxCells> childHash{};
  std::array<State, kMaxCells * kMaxCells> children;
  size_t f = 0;
  uint64_t expanded = 0;
  uint32_t goal = Positions::kNone;
  while (goal == Positions::kNone) {
    while (f < open.size() && open[f].empty()) ++f;
    if (f >= open.size()) break;
    const Open entry = open[f].back();
    open[f].pop_back();
    if (nodes[entry.id].g != entry.g) continue;
    const State state = FromKey(positions.Key(entry.id), shape);
    // The key's cells are in key order already.
    Sorted sorted;
    for (int i = 0; i < shape.cells; ++i) sorted[i] = KeyForm(state.cell[i], shape);
    if (Won(state, shape)) {
      goal = entry.id;
      break;
    }
    if ((++expanded & 1023u) == 0 && Cancelled(limits)) {
      result.states = positions.Size();
      return result;
    }
    // Every child is queued by its own f, so the order they are made in does not matter here.
    const int n = Candidates(state, shape, candidates, false, true);
    const uint16_t g = static_cast<uint16_t>(entry.g + 1);
    // The children's keys first, each one's index slot fetched ahead, then looked up in turn: the
    // index is far larger than the caches, so the lookups would otherwise wait on memory one by one.
    for (int k = 0; k < n; ++k) {
      State& child = children[static_cast<size_t>(k)];
      const int from = candidates[k].from, to = candidates[k].to;
      Step(state, shape, from, to, child);
      Sorted after;
      SortedAfter(sorted, shape, sorted[from], sorted[to], KeyForm(child.cell[from], shape),
                  KeyForm(child.cell[to], shape), after);
      uint64_t* childKey = &childKeys[static_cast<size_t>(k) * words];
      PackKey(after, shape, childKey);
      childHash[static_cast<size_t>(k)] = positions.Prefetch(childKey);
    }
    for (int k = 0; k < n; ++k) {
      const uint64_t* childKey = &childKeys[static_cast<size_t>(k) * words];
      uint32_t id = positions.Find(childKey, childHash[static_cast<size_t>(k)]);
      if (id != Positions::kNone) {
        if (nodes[id].g <= g) continue;
        nodes[id] = {entry.id, g};
      } else {
        id = positions.Add(childKey);
        nodes.push_back({entry.id, g});
        if (limits.maxStates && positions.Size() > limits.maxStates) {
          result.states = positions.Size();
          return result;
        }
      }
      // The bound only for a position new or reached by a shorter way: most children were seen.
      push(id, g, g + Bound(children[static_cast<size_t>(k)], shape));
    }
  }
  result.states = positions.Size();
  if (goal == Positions::kNone) {
    result.outcome = Outcome::Unsolvable;
    return result;
  }
  // The way back to the start, then each step as a move between the board's own cells.
  std::vector<uint32_t> path;
  for (uint32_t at = goal; at != UINT32_MAX; at = nodes[at].parent) path.push_back(at);
  std::reverse(path.begin(), path.end());
  State at = p.start;
  for (size_t i = 1; i < path.size(); ++i) {
    const uint64_t* want = positions.Key(path[i]);
    bool found = false;
    for (int from = 0; from < shape.cells && !found; ++from) {
      for (int to = 0; to < shape.cells && !found; ++to) {
        State child;
        if (from == to || !Step(at, shape, from, to, child)) continue;
        KeyOf(child, shape, key.data());
        if (std::memcmp(key.data(), want, key.size() * sizeof(uint64_t)) != 0) continue;
        result.moves.push_back({from, to});
        at = child;
        found = true;
      }
    }
    if (!found) {
      result.moves.clear();
      result.outcome = Outcome::GaveUp;  // cannot happen: every step was one move
      return result;
    }
  }
  result.outcome = Outcome::Solved;
  return result;
}

}  // namespace velmora::solver
