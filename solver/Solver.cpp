#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <cstring>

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
using rules::RunOf;
using rules::Top;
using rules::Uniform;

struct State {
  std::array<Cell, kMaxCells> cell{};
};

struct Shape {
  int cells = 0;
  int slots = 0;
  bool covers = false;  // a level with covered prisoners keeps their counts in the key
  int bits = 0;         // per cell in the key
  int words = 0;        // 64-bit words per key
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

// The key of a state: its cells sorted, packed bit to bit. Cells that differ only in place are one.
void KeyOf(const State& s, const Shape& shape, uint64_t* key) {
  std::array<Cell, kMaxCells> sorted;
  for (int i = 0; i < shape.cells; ++i) {
    const Cell w = s.cell[i];
    sorted[i] = (w & 0x00FFFFFFu) | (shape.covers ? static_cast<Cell>(Covered(w)) << 24 : 0u);
  }
  std::sort(sorted.begin(), sorted.begin() + shape.cells);
  std::memset(key, 0, sizeof(uint64_t) * static_cast<size_t>(shape.words));
  int bit = 0;
  for (int i = 0; i < shape.cells; ++i) {
    const uint64_t v = sorted[i];
    key[bit / 64] |= v << (bit % 64);
    if (bit % 64 + shape.bits > 64) key[bit / 64 + 1] |= v >> (64 - bit % 64);
    bit += shape.bits;
  }
}

int Bound(const State& s, const Shape& shape) {
  std::array<int, kMaxColors + 1> stacks{};
  std::array<bool, kMaxColors + 1> bottom{};
  std::array<bool, kMaxColors + 1> present{};
  for (int i = 0; i < shape.cells; ++i) {
    const Cell w = s.cell[i];
    const int n = Count(w);
    for (int k = 0; k < n; ++k) {
      const int c = ColorAt(w, k);
      present[c] = true;
      if (k == 0) bottom[c] = true;
      if (k == 0 || ColorAt(w, k - 1) != c) ++stacks[c];
    }
  }
  int h = 0;
  for (int c = 1; c <= kMaxColors; ++c) {
    if (present[c]) h += stacks[c] - 1 + (bottom[c] ? 0 : 1);
  }
  return h;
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
  for (int i = 0; i < p.shape.cells; ++i) {
    p.start.cell[i] = board.Packed(i);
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
int Candidates(const State& s, const Shape& shape, std::array<Scored, kMaxCells * kMaxCells>& out) {
  int n = 0;
  int firstEmpty = -1;
  for (int i = 0; i < shape.cells; ++i) {
    if (Count(s.cell[i]) == 0) {
      firstEmpty = i;
      break;
    }
  }
  for (int from = 0; from < shape.cells; ++from) {
    const Cell src = s.cell[from];
    if (FullOfOne(src, shape.slots)) continue;
    const int run = RunOf(src);
    if (run == 0) continue;
    const int c = Top(src);
    const int cs = Count(src);
    const bool settled = Uniform(src) && Covered(src) == 0;  // one colour from the bottom up
    for (int to = 0; to < shape.cells; ++to) {
      if (to == from) continue;
      const Cell dst = s.cell[to];
      const int ct = Count(dst);
      if (ct == 0) {
        if (to != firstEmpty || settled) continue;
      } else if (Top(dst) != c) {
        continue;
      }
      if (shape.slots - ct < run) continue;
      int score = 0;
      if (ct > 0) {
        score = 50;
        if (Uniform(dst) && Covered(dst) == 0) score += 30;  // onto its own colour's cell
        if (ct + run == shape.slots && Uniform(dst)) score += 100;
        if (cs == run) score += 10;  // frees a cell
      } else if (Covered(src) > 0 || cs > run) {
        score = 5 + (Covered(src) > 0 ? 3 : 0);
      }
      out[static_cast<size_t>(n++)] = {score, static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
    }
  }
  // Best first, equal scores in the order found (an insertion sort: a few dozen moves, no buffer).
  for (int i = 1; i < n; ++i) {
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

}  // namespace

int LowerBound(const Board& board) {
  if (!board.Valid()) return 0;
  const Prepared p = Prepare(board);
  return Bound(p.start, p.shape);
}

Result Decide(const Board& board, const Limits& limits) {
  Result result;
  if (!board.Valid()) return result;
  const Prepared p = Prepare(board);
  const Shape& shape = p.shape;
  if (Won(p.start, shape)) {
    result.outcome = Outcome::Solved;
    result.states = 1;
    return result;
  }
  struct Frame {
    State state;
    std::array<Scored, kMaxCells * kMaxCells> moves;
    int count = 0;
    int next = 0;
  };
  StateTable seen(shape.words);
  std::vector<uint64_t> key(static_cast<size_t>(shape.words));
  KeyOf(p.start, shape, key.data());
  seen.Insert(key.data(), 0);
  std::vector<Frame> stack(1);
  stack[0].state = p.start;
  stack[0].count = Candidates(p.start, shape, stack[0].moves);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.count) {
      stack.pop_back();
      continue;
    }
    const Scored m = top.moves[static_cast<size_t>(top.next++)];
    State child;
    Step(top.state, shape, m.from, m.to, child);
    KeyOf(child, shape, key.data());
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
      for (size_t i = 1; i < stack.size(); ++i) {
        const Scored& used = stack[i - 1].moves[static_cast<size_t>(stack[i - 1].next - 1)];
        moves.push_back({used.from, used.to});
      }
      moves.push_back({m.from, m.to});
      result.outcome = Outcome::Solved;
      result.moves = Shorten(p.start, shape, std::move(moves));
      result.states = seen.Size();
      return result;
    }
    stack.emplace_back();
    Frame& pushed = stack.back();
    pushed.state = child;
    pushed.count = Candidates(child, shape, pushed.moves);
  }
  result.outcome = Outcome::Unsolvable;
  result.states = seen.Size();
  return result;
}

Result SolveOptimal(const Board& board, const Limits& limits) {
  Result result;
  if (!board.Valid()) return result;
  const Prepared p = Prepare(board);
  const Shape& shape = p.shape;
  struct Node {
    State state;
    uint32_t parent;
    uint16_t g;
    uint8_t from, to;
  };
  std::vector<Node> nodes;
  nodes.push_back({p.start, UINT32_MAX, 0, 0, 0});
  StateTable best(shape.words);  // key -> the node that reached it with the fewest moves
  std::vector<uint64_t> key(static_cast<size_t>(shape.words));
  KeyOf(p.start, shape, key.data());
  best.Insert(key.data(), 0);
  // Open nodes by f = g + bound; within one f the newest first, which dives toward the goal.
  std::vector<std::vector<uint32_t>> open(64);
  auto push = [&](uint32_t index, int f) {
    if (static_cast<size_t>(f) >= open.size()) open.resize(static_cast<size_t>(f) + 16);
    open[static_cast<size_t>(f)].push_back(index);
  };
  push(0, Bound(p.start, shape));
  std::array<Scored, kMaxCells * kMaxCells> candidates;
  size_t f = 0;
  uint64_t expanded = 0;
  while (true) {
    while (f < open.size() && open[f].empty()) ++f;
    if (f >= open.size()) break;
    const uint32_t index = open[f].back();
    open[f].pop_back();
    const Node node = nodes[index];
    KeyOf(node.state, shape, key.data());
    if (*best.Find(key.data()) != index) continue;  // reached again with fewer moves
    if (Won(node.state, shape)) {
      for (uint32_t at = index; nodes[at].parent != UINT32_MAX; at = nodes[at].parent) {
        result.moves.push_back({nodes[at].from, nodes[at].to});
      }
      std::reverse(result.moves.begin(), result.moves.end());
      result.outcome = Outcome::Solved;
      result.states = best.Size();
      return result;
    }
    if ((++expanded & 1023u) == 0 && Cancelled(limits)) {
      result.states = best.Size();
      return result;
    }
    const int n = Candidates(node.state, shape, candidates);
    for (int k = 0; k < n; ++k) {
      State child;
      Step(node.state, shape, candidates[k].from, candidates[k].to, child);
      KeyOf(child, shape, key.data());
      const uint16_t g = static_cast<uint16_t>(node.g + 1);
      uint32_t* known = best.Find(key.data());
      if (known && nodes[*known].g <= g) continue;
      const uint32_t childIndex = static_cast<uint32_t>(nodes.size());
      nodes.push_back({child, index, g, candidates[k].from, candidates[k].to});
      if (known) {
        *known = childIndex;
      } else {
        best.Insert(key.data(), childIndex);
        if (limits.maxStates && best.Size() > limits.maxStates) {
          result.states = best.Size();
          return result;
        }
      }
      push(childIndex, g + Bound(child, shape));
    }
  }
  result.outcome = Outcome::Unsolvable;
  result.states = best.Size();
  return result;
}

}  // namespace velmora::solver
