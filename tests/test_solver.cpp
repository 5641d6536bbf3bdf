// The solver: its move rule against the game's, its answers against a plain breadth-first search, the
// committed level table against the game's deal, and solutions replayed through the real game scene.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SimCommands.h"
#include "app/SimDriver.h"
#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/DoorCloser.h"
#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Jobs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "progression/PlayerStat.h"
#include "scene/AutoPlay.h"
#include "scene/GameData.h"
#include "scene/HeadlessGame.h"
#include "scene/LevelBoards.h"
#include "solver/Solver.h"
#include "tests/support/TestRuntime.h"
#include "ui/Alert.h"
#include "ui/HintControl.h"
#include "ui/SplashImageControl.h"

using namespace velmora;
using rules::Board;
using rules::Move;

namespace {

// Cells written bottom first as letters; a lower-case letter is covered. "" is an empty cell.
Board Parse(int slots, const std::vector<std::string>& cells) {
  Board b;
  b.slots = slots;
  for (const std::string& cell : cells) {
    std::vector<int> colours;
    int covered = 0;
    for (char ch : cell) {
      const bool low = ch >= 'a' && ch <= 'z';
      colours.push_back((low ? ch - 'a' : ch - 'A') + 1);
      if (low) covered = static_cast<int>(colours.size());
    }
    b.cells.push_back(colours);
    b.hidden.push_back(covered);
  }
  return b;
}

std::string Show(const Board& b) {
  std::string out;
  for (size_t i = 0; i < b.cells.size(); ++i) {
    if (i) out += "|";
    for (size_t k = 0; k < b.cells[i].size(); ++k) {
      const char base = static_cast<int>(k) < b.hidden[i] ? 'a' : 'A';
      out += static_cast<char>(base + b.cells[i][k] - 1);
    }
  }
  return out;
}

TEST(SolverRule, MovesFollowTheGame) {
  struct Case {
    std::vector<std::string> before;
    Move move;
    bool accepted;
    std::string after;  // when accepted
  };
  const Case cases[] = {
      {{"AABB", "C"}, {0, 1}, false, ""},  // another colour under the room
      {{"AABB", "B"}, {0, 1}, true, "AA|BBB"},
      {{"AABB", "BBB"}, {0, 1}, false, ""},  // the whole run or nothing
      {{"AABB", ""}, {0, 1}, true, "AA|BB"},
      {{"ABBB", "B"}, {0, 1}, true, "A|BBBB"},
      {{"abcD", ""}, {0, 1}, true, "abC|D"},  // the prisoner under the run is uncovered
      {{"abdD", ""}, {0, 1}, true, "abD|D"},  // the covered D ends the run and is uncovered
      {{"abCC", ""}, {0, 1}, true, "aB|CC"},
      {{"", "A"}, {0, 1}, false, ""},         // nothing to move
      {{"AABB", "CCCC"}, {0, 1}, false, ""},  // a full target
      {{"AAAA", ""}, {0, 1}, false, ""},      // a full cell is frozen
      {{"AAAA", "A"}, {0, 1}, false, ""},
      {{"aaaA", "AA"}, {1, 0}, false, ""},
      {{"aaA", "A"}, {1, 0}, true, "AAAA|"},  // completing a cell shows all of it
      {{"AB", "B"}, {0, 0}, false, ""},
      {{"AB", "B"}, {0, 5}, false, ""},
  };
  for (const Case& c : cases) {
    Board b = Parse(4, c.before);
    SCOPED_TRACE(Show(b) + " " + std::to_string(c.move.from) + "->" + std::to_string(c.move.to));
    EXPECT_EQ(rules::MoveAllowed(b, c.move), c.accepted);
    const Board before = b;
    EXPECT_EQ(rules::ApplyMove(b, c.move), c.accepted);
    EXPECT_EQ(Show(b), c.accepted ? c.after : Show(before));
  }
}

// The reference: every reachable board, level by level, on plain boards.
int ShortestByBreadth(const Board& start) {
  std::set<std::string> seen{Show(start)};
  std::deque<std::pair<Board, int>> queue{{start, 0}};
  while (!queue.empty()) {
    auto [b, depth] = queue.front();
    queue.pop_front();
    if (rules::IsWon(b)) return depth;
    for (int f = 0; f < static_cast<int>(b.cells.size()); ++f) {
      for (int t = 0; t < static_cast<int>(b.cells.size()); ++t) {
        Board next = b;
        if (rules::ApplyMove(next, {f, t}) && seen.insert(Show(next)).second)
          queue.push_back({next, depth + 1});
      }
    }
  }
  return -1;
}

bool Replays(Board b, const std::vector<Move>& moves) {
  for (const Move& m : moves) {
    if (!rules::ApplyMove(b, m)) return false;
  }
  return rules::IsWon(b);
}

// A small random board: 2 to 4 colours of 3 or 4 slots, one or two empty cells; now and then (on the
// smaller boards) a colour with two cells' worth of prisoners, and on a third of them all but the top
// prisoner of each filled cell covered.
Board RandomSmallBoard(engine::RandomGenerator& random) {
  const int colours = 2 + random.Range(0, 3);
  const int slots = 3 + random.Range(0, 2);
  const int empty = 1 + random.Range(0, 2);
  const bool doubled = random.Range(0, 4) == 0 && colours <= 3;
  std::vector<int> deal;
  for (int c = 1; c <= colours; ++c) deal.insert(deal.end(), static_cast<size_t>(slots), c);
  if (doubled) deal.insert(deal.end(), static_cast<size_t>(slots), 1);
  for (size_t i = deal.size() - 1; i > 0; --i)
    std::swap(deal[i], deal[static_cast<size_t>(random.Range(0, static_cast<int>(i) + 1))]);
  Board b;
  b.slots = slots;
  const bool covered = random.Range(0, 3) == 0;
  for (int c = 0; c < colours + (doubled ? 1 : 0); ++c) {
    b.cells.emplace_back(deal.begin() + c * slots, deal.begin() + (c + 1) * slots);
    b.hidden.push_back(covered ? slots - 1 : 0);
  }
  for (int e = 0; e < empty; ++e) {
    b.cells.emplace_back();
    b.hidden.push_back(0);
  }
  return b;
}

// The lower bound as its definition reads, the larger of two counts. Joins: per colour, its stacks
// less the cells it fills, and one for each of those cells it is not yet at the bottom of. Moves out:
// per cell, what must leave it if its bottom stack stays (the stacks above it, and the covered ones
// above it plus one) or if all of it leaves (all its stacks, its covered ones plus one), taking the
// cheapest choice of bottom stacks that stay, no more per colour than the cells it fills.
int BoundByDefinition(const Board& b) {
  std::map<int, int> stacks, bottoms, prisoners;
  std::map<int, std::vector<std::pair<int, int>>> stayOrLeave;  // per bottom colour
  for (size_t i = 0; i < b.cells.size(); ++i) {
    const std::vector<int>& cell = b.cells[i];
    int cellStacks = 0;
    for (size_t k = 0; k < cell.size(); ++k) {
      if (k == 0 || cell[k - 1] != cell[k]) ++stacks[cell[k]], ++cellStacks;
      ++prisoners[cell[k]];
    }
    if (cell.empty()) continue;
    ++bottoms[cell.front()];
    const int n = static_cast<int>(cell.size());
    int height = 1;
    while (height < n && cell[static_cast<size_t>(height)] == cell.front()) ++height;
    const int covered = b.hidden[i];
    const int stay = height == n ? 0 : std::max(cellStacks - 1, covered - height + 1);
    stayOrLeave[cell.front()].push_back({stay, std::max(cellStacks, covered + 1)});
  }
  int joins = 0, out = 0;
  for (const auto& [colour, n] : stacks) {
    const int fills = std::max(1, prisoners[colour] / b.slots);
    joins += n - fills + std::max(0, fills - bottoms[colour]);
  }
  for (const auto& [colour, cells] : stayOrLeave) {
    const int fills = std::max(1, prisoners[colour] / b.slots);
    int best = INT_MAX;
    for (unsigned kept = 0; kept < (1u << cells.size()); ++kept) {
      if (std::popcount(kept) > fills) continue;
      int sum = 0;
      for (size_t i = 0; i < cells.size(); ++i) sum += kept >> i & 1u ? cells[i].first : cells[i].second;
      best = std::min(best, sum);
    }
    out += best;
  }
  return std::max(joins, out);
}

TEST(SolverSearch, AgreesWithBreadthFirstOnSmallBoards) {
  engine::RandomGenerator random(7);
  int unsolvable = 0, solvable = 0;
  for (int round = 0; round < 120; ++round) {
    const Board b = RandomSmallBoard(random);
    SCOPED_TRACE(Show(b));
    const int shortest = ShortestByBreadth(b);
    const solver::Result decided = solver::Decide(b);
    const solver::Result optimal = solver::SolveOptimal(b);
    solver::CheckMemory memory;
    EXPECT_EQ(solver::Check(b, memory).outcome, decided.outcome);
    // Every board one move on, with what that check proved.
    for (int f = 0; f < static_cast<int>(b.cells.size()); ++f) {
      for (int t = 0; t < static_cast<int>(b.cells.size()); ++t) {
        Board next = b;
        if (!rules::ApplyMove(next, {f, t})) continue;
        EXPECT_EQ(solver::Check(next, memory).outcome, solver::Decide(next).outcome) << f << "->" << t;
      }
    }
    ASSERT_EQ(decided.solved(), shortest >= 0);
    ASSERT_EQ(optimal.solved(), shortest >= 0);
    EXPECT_EQ(decided.outcome == solver::Outcome::Unsolvable, shortest < 0);
    if (shortest < 0) {
      ++unsolvable;
      continue;
    }
    ++solvable;
    EXPECT_TRUE(Replays(b, decided.moves));
    EXPECT_TRUE(Replays(b, optimal.moves));
    EXPECT_EQ(static_cast<int>(optimal.moves.size()), shortest);
    EXPECT_LE(solver::LowerBound(b), shortest);
    EXPECT_EQ(solver::LowerBound(b), BoundByDefinition(b));
  }
  // Both kinds of board were met.
  EXPECT_GT(unsolvable, 5);
  EXPECT_GT(solvable, 5);
}

// Every position reachable from small boards (some with covers of any depth), with its true distance to a win
// (breadth-first back from the won positions): the bound is never above it, is 0 on a won board, and drops by
// at most one a move (so the fewest-moves search never has to take a position up again).
TEST(SolverSearch, TheBoundNeverOverestimatesFromAnyPosition) {
  engine::RandomGenerator random(11);
  int positions = 0;
  for (int round = 0; round < 60; ++round) {
    Board start = RandomSmallBoard(random);
    // Every other round, covers of any depth (a level covers all but the top; the rule allows any).
    if (round % 2 == 1) {
      for (size_t i = 0; i < start.cells.size(); ++i) {
        if (!start.cells[i].empty()) start.hidden[i] = random.Range(0, start.slots);
      }
    }
    SCOPED_TRACE(Show(start));
    std::map<std::string, int> id{{Show(start), 0}};
    std::vector<Board> boards{start};
    std::vector<std::vector<int>> next(1);
    for (size_t at = 0; at < boards.size() && boards.size() < 5000; ++at) {
      for (int f = 0; f < static_cast<int>(boards[at].cells.size()); ++f) {
        for (int t = 0; t < static_cast<int>(boards[at].cells.size()); ++t) {
          Board child = boards[at];
          if (!rules::ApplyMove(child, {f, t})) continue;
          const auto [it, added] = id.emplace(Show(child), static_cast<int>(boards.size()));
          if (added) {
            boards.push_back(child);
            next.emplace_back();
          }
          next[at].push_back(it->second);
        }
      }
    }
    if (boards.size() >= 5000) continue;  // too large to close here
    std::vector<std::vector<int>> previous(boards.size());
    for (size_t at = 0; at < boards.size(); ++at) {
      for (int to : next[at]) previous[static_cast<size_t>(to)].push_back(static_cast<int>(at));
    }
    std::vector<int> distance(boards.size(), -1);
    std::deque<int> queue;
    for (size_t at = 0; at < boards.size(); ++at) {
      if (rules::IsWon(boards[at])) {
        distance[at] = 0;
        queue.push_back(static_cast<int>(at));
      }
    }
    while (!queue.empty()) {
      const int at = queue.front();
      queue.pop_front();
      for (int from : previous[static_cast<size_t>(at)]) {
        if (distance[static_cast<size_t>(from)] >= 0) continue;
        distance[static_cast<size_t>(from)] = distance[static_cast<size_t>(at)] + 1;
        queue.push_back(from);
      }
    }
    std::vector<int> bound(boards.size());
    for (size_t at = 0; at < boards.size(); ++at) bound[at] = solver::LowerBound(boards[at]);
    for (size_t at = 0; at < boards.size(); ++at) {
      SCOPED_TRACE(Show(boards[at]));
      if (distance[at] >= 0) {
        EXPECT_LE(bound[at], distance[at]);
      }
      if (distance[at] == 0) {
        EXPECT_EQ(bound[at], 0);
      }
      for (int to : next[at]) EXPECT_LE(bound[at], bound[static_cast<size_t>(to)] + 1);
      ++positions;
    }
  }
  EXPECT_GT(positions, 10000);
}

TEST(SolverSearch, LimitsAndBadBoards) {
  const Board lost = Parse(2, {"AB", "BA"});
  EXPECT_EQ(solver::Decide(lost).outcome, solver::Outcome::Unsolvable);
  EXPECT_TRUE(solver::Decide(rules::WithExtraCell(lost)).solved());
  std::atomic<bool> cancel{true};
  Board big;
  std::string dealError;
  ASSERT_TRUE(DealtBoard(400, big, dealError));
  solver::Limits limits;
  limits.maxStates = 5;
  EXPECT_EQ(solver::Decide(big, limits).outcome, solver::Outcome::GaveUp);
  EXPECT_EQ(solver::SolveOptimal(big, limits).outcome, solver::Outcome::GaveUp);
  // Level 287 as dealt is lost only after a few thousand positions; a cancel already set is seen on the
  // way (the flag is polled every thousand positions) and the search gives up instead of answering.
  Board lost287;
  ASSERT_TRUE(DealtBoard(287, lost287, dealError));
  solver::Limits cancelled;
  cancelled.cancel = &cancel;
  EXPECT_EQ(solver::Decide(lost287).outcome, solver::Outcome::Unsolvable);
  EXPECT_EQ(solver::Decide(lost287, cancelled).outcome, solver::Outcome::GaveUp);
  Board bad = Parse(4, {"AB"});
  bad.cells[0].push_back(99);
  std::string why;
  EXPECT_FALSE(bad.Valid(&why));
  EXPECT_NE(why.find("colour id"), std::string::npos);
  EXPECT_EQ(solver::Decide(bad).outcome, solver::Outcome::GaveUp);
  EXPECT_TRUE(solver::Decide(Parse(4, {"AAAA", ""})).solved());  // already won: no moves
}

struct TableRow {
  std::string line;
  std::vector<std::string> fields;
};

std::vector<TableRow> CommittedTable() {
  std::ifstream in(DataFile("level_table.csv"));
  std::vector<TableRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    TableRow row{line, {}};
    std::stringstream s(line);
    std::string field;
    while (std::getline(s, field, ',')) row.fields.push_back(field);
    if (line.back() == ',') row.fields.push_back("");
    rows.push_back(row);
  }
  return rows;
}

// A change to the deal, the table or the rule shows up here; the timings are the only free column.
TEST(LevelTable, TheGamesDealStillProducesTheCommittedTable) {
  const std::vector<TableRow> table = CommittedTable();
  ASSERT_EQ(table.size(), 501u);
  EXPECT_EQ(table[0].line, kLevelTableHeader);
  for (int level = 1; level <= 500; ++level) {
    SCOPED_TRACE(level);
    const std::vector<std::string>& want = table[static_cast<size_t>(level)].fields;
    ASSERT_EQ(want.size(), 9u);
    LevelReport r;
    std::string error;
    ASSERT_TRUE(ReportLevel(level, level <= 60, r, error)) << error;
    std::vector<std::string> got;
    std::stringstream s(CsvLine(r));
    std::string field;
    while (std::getline(s, field, ',')) got.push_back(field);
    for (int column : {0, 1, 2, 3, 4, 5, 7}) {
      EXPECT_EQ(got[static_cast<size_t>(column)], want[static_cast<size_t>(column)]) << "column " << column;
    }
    // Fewest moves: found again for the small levels; for all, no more than the found solution and
    // no fewer than the lower bound.
    if (level <= 60) {
      EXPECT_EQ(got[6], want[6]);
    }
    if (r.solvableWithExtra) {
      const int optimal = std::atoi(want[6].c_str());
      EXPECT_LE(optimal, r.moves);
      Board dealt;
      ASSERT_TRUE(DealtBoard(level, dealt, error));
      EXPECT_GE(optimal, solver::LowerBound(r.solvable ? dealt : rules::WithExtraCell(dealt)));
    }
  }
}

// The real game scene on the headless backend.
class SolverScene : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.reset();
    velmora::test::Relaunch();  // tests call SetUp again for a fresh launch
    backend = std::make_unique<engine::HeadlessBackend>();
    SimResetAnalytics();
  }
  void TearDown() override { backend.reset(); }
  void StartAt(int level) {
    engine::PlayerPrefs::SetInt("currentLVL", level);
    engine::PlayerPrefs::SetInt("BottleAmount", 3);                    // spare prisons for the extra cell
    engine::PlayerPrefs::SetString("login", "solver");                 // no login form over the board
    engine::PlayerPrefs::SetInt(PlayerStat::FREE_RACE_GIVE_PREFS, 1);  // nor level 2's free-race offer
    std::string error;
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
  }
  Board OnScreen() {
    Board b;
    auto* factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
    EXPECT_TRUE(factory->ReadBoard(*ColorGenerator::colorGenerator(), b));
    return b;
  }
  std::vector<std::string> Alerts() { return Alert::Instance()->TakeShownMessages(); }
  void Tap(int bottle) {
    engine::Vector2 p;
    std::string error;
    ASSERT_TRUE(SimBottleScreenPoint(bottle, p, error)) << error;
    backend->TapScreen(p);
    backend->Step(1);
  }
  void Advance(float seconds) { backend->Step(static_cast<int>(seconds * 60 + 0.999f)); }

  // Plays the level by the solver through taps: it is won, and no move surprised the solver.
  void ExpectSolvedByTaps(int level) {
    Board dealt;
    std::string error;
    ASSERT_TRUE(DealtBoard(level, dealt, error));
    ExpectSolvedByTaps(level, dealt);
  }
  void ExpectSolvedByTaps(int level, const Board& dealt) {
    SCOPED_TRACE(level);
    StartAt(level);
    EXPECT_EQ(Show(OnScreen()), Show(dealt)) << "the solver's deal is the game's";
    AutoPlay play;
    for (int frame = 0; frame < 60 * 60 * 10 && !play.Finished(); ++frame) {
      engine::Vector2 tap;
      if (play.BeforeFrame(tap)) backend->TapScreen(tap);
      backend->Step(1);
    }
    EXPECT_TRUE(play.Won()) << play.Problem();
    EXPECT_EQ(play.Surprises(), 0);
    EXPECT_GT(play.MovesMade(), 0);
  }

  std::unique_ptr<engine::HeadlessBackend> backend;
};

// A sample across the table's rows, the covered levels and a level that needs the extra cell.
TEST_F(SolverScene, SolutionsWinTheirLevelsTappedThroughTheGame) {
  for (int level : {1, 5, 35, 287}) {
    ExpectSolvedByTaps(level);
    TearDown();
    SetUp();
  }
}

// Every level; `make verify-levels` runs it. Dealing and solving touch no scene, so worker threads deal
// each level and check its table line ahead of the game scene, which plays the levels in order on this
// thread by taps.
TEST_F(SolverScene, DISABLED_EverySolutionWinsItsLevel) {
  int first = 1, last = 500;
  if (const char* range = std::getenv("VELMORA_LEVELS")) std::sscanf(range, "%d-%d", &first, &last);
  ASSERT_TRUE(first >= 1 && first <= last && last <= 500) << "VELMORA_LEVELS=A-B with 1 <= A <= B <= 500";
  const std::vector<TableRow> table = CommittedTable();
  ASSERT_EQ(table.size(), 501u);
  std::vector<int> palette;
  std::string error;
  ASSERT_TRUE(PaletteForDeal(palette, error)) << error;
  struct Ahead {
    bool ready = false;
    bool dealt = false;
    Board board;
    std::string problem;  // the deal's error, or a table line that differs
  };
  const int count = last - first + 1;
  std::vector<Ahead> ahead(static_cast<size_t>(count));
  std::mutex mutex;
  std::condition_variable readyOne;
  std::atomic<int> next{0};
  const int workers =
      std::max(1, std::min({count, 3, static_cast<int>(std::thread::hardware_concurrency()) - 1}));
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (int k = next++; k < count; k = next++) {
        Ahead a;
        const int level = first + k;
        a.dealt = DealtBoard(level, palette, a.board, a.problem);
        if (a.dealt) {
          const std::string line = CsvLine(ReportBoard(level, a.board, true));
          const std::string& want = table[static_cast<size_t>(level)].line;
          // All but the timing.
          auto columns = [](const std::string& text) {
            std::vector<std::string> out;
            std::stringstream in(text);
            for (std::string f; std::getline(in, f, ',');) out.push_back(f);
            out.resize(9);
            out[8] = "";
            return out;
          };
          if (columns(line) != columns(want))
            a.problem = "table line " + line + " is not the committed " + want;
        }
        a.ready = true;
        std::lock_guard<std::mutex> lock(mutex);
        ahead[static_cast<size_t>(k)] = std::move(a);
        readyOne.notify_all();
      }
    });
  }
  for (int k = 0; k < count; ++k) {
    const int level = first + k;
    SCOPED_TRACE(level);
    Ahead a;
    {
      std::unique_lock<std::mutex> lock(mutex);
      readyOne.wait(lock, [&] { return ahead[static_cast<size_t>(k)].ready; });
      a = std::move(ahead[static_cast<size_t>(k)]);
    }
    EXPECT_TRUE(a.problem.empty()) << a.problem;
    if (!a.dealt) continue;
    ExpectSolvedByTaps(level, a.board);
    TearDown();
    SetUp();
  }
  for (auto& t : pool) t.join();
}

TEST_F(SolverScene, HintMarksTheNextMoveAndGoesWhenAMoveStarts) {
  StartAt(3);
  HintControl* hint = HintControl::Instance();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->IsStuck());
  auto* button = engine::SceneManager::Current()->Find("HintButton")->GetComponent<engine::Button>();
  button->Press();
  backend->Step(1);
  const solver::Result plan = solver::Decide(OnScreen());
  ASSERT_TRUE(plan.solved());
  EXPECT_EQ(hint->MarkedSource(), plan.moves[0].from);
  EXPECT_EQ(hint->MarkedTarget(), plan.moves[0].to);
  ASSERT_NE(engine::SceneManager::Current()->Find("HintSource"), nullptr);
  EXPECT_EQ(engine::SceneManager::Current()->Find("HintSource")->parent(),
            engine::SceneManager::Current()
                ->FindObjectOfType<BottleFactory>()
                ->Bottles()[static_cast<size_t>(plan.moves[0].from)]
                ->gameObject());
  Tap(plan.moves[0].from);
  Tap(plan.moves[0].to);
  EXPECT_EQ(hint->MarkedSource(), -1);
  backend->Step(1);
  EXPECT_EQ(engine::SceneManager::Current()->Find("HintTarget"), nullptr);
  // Left alone, a hint goes after a while.
  Advance(1.5f);
  button->Press();
  backend->Step(1);
  EXPECT_GE(hint->MarkedSource(), 0);
  Advance(HintControl::MARK_TIME + 0.1f);
  EXPECT_EQ(hint->MarkedSource(), -1);
}

// Level 287 cannot be won as dealt: said at the start, after every landing, and on asking for a hint, in
// a notice that stays while the board is the lost one; with the extra cell it can, and the notice goes.
TEST_F(SolverScene, NoWayForwardIsSaidWhenTheBoardIsLost) {
  StartAt(287);
  backend->Step(2);
  HintControl* hint = HintControl::Instance();
  EXPECT_EQ(hint->StuckNotice(), "") << "nothing under the splash";
  Advance(SplashImageControl::HOLD_SECONDS + 2.5f);
  EXPECT_TRUE(hint->IsStuck());
  EXPECT_EQ(hint->StuckNotice(), HintControl::NEEDS_EXTRA_CELL);
  Advance(5.0f);
  EXPECT_EQ(hint->StuckNotice(), HintControl::NEEDS_EXTRA_CELL) << "it stays while the board is the same";
  EXPECT_TRUE(Alerts().empty()) << "not the passing message";
  // Any accepted move leaves it lost.
  Board b = OnScreen();
  Move first{-1, -1};
  for (int f = 0; f < static_cast<int>(b.cells.size()) && first.from < 0; ++f) {
    for (int t = 0; t < static_cast<int>(b.cells.size()) && first.from < 0; ++t) {
      if (rules::MoveAllowed(b, {f, t})) first = {f, t};
    }
  }
  ASSERT_GE(first.from, 0);
  Tap(first.from);
  Tap(first.to);
  Advance(0.05f);
  EXPECT_EQ(hint->StuckNotice(), "") << "the move takes it away; nothing before the prisoners land";
  Advance(2.0f);
  EXPECT_EQ(hint->StuckNotice(), HintControl::NO_WAY_FORWARD);
  engine::SceneManager::Current()->Find("HintButton")->GetComponent<engine::Button>()->Press();
  backend->Step(1);
  EXPECT_EQ(hint->StuckNotice(), HintControl::NO_WAY_FORWARD);
  EXPECT_EQ(hint->MarkedSource(), -1);
  // Restart and the extra cell: winnable, so the next landing says nothing and a hint is shown.
  engine::SceneManager::Current()->Find("RestartButton")->GetComponent<engine::Button>()->Press();
  Advance(1.0f);
  EXPECT_EQ(hint->StuckNotice(), HintControl::NEEDS_EXTRA_CELL) << "the board as dealt again";
  engine::SceneManager::Current()->Find("ExtraBottleButton")->GetComponent<engine::Button>()->Press();
  backend->Step(1);
  EXPECT_EQ(hint->StuckNotice(), "") << "so does the added cell";
  const solver::Result plan = solver::Decide(OnScreen());
  ASSERT_TRUE(plan.solved());
  Tap(plan.moves[0].from);
  Tap(plan.moves[0].to);
  Advance(2.0f);
  EXPECT_EQ(hint->StuckNotice(), "");
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(hint->IsStuck());
}

}  // namespace

namespace {

// A restart in any frame of a hint's life takes the marks with the old board and leaves nothing behind
// (a move first, so the restarted board is another one).
TEST_F(SolverScene, ARestartInAnyFrameOfAHintTakesItsMarks) {
  for (int k : {0, 1, 2, 30, 239}) {
    SCOPED_TRACE(k);
    StartAt(3);
    engine::Scene* scene = engine::SceneManager::Current();
    const Move first = solver::Decide(OnScreen()).moves.at(0);
    Tap(first.from);
    Tap(first.to);
    Advance(1.5f);
    scene->Find("HintButton")->GetComponent<engine::Button>()->Press();
    backend->Step(k);
    scene->Find("RestartButton")->GetComponent<engine::Button>()->Press();
    backend->Step(1);
    // An answer still on its way is asked again for the new board; one already shown went with the old.
    HintControl* hint = HintControl::Instance();
    if (k == 0) {
      backend->Step(1);
      EXPECT_EQ(hint->MarkedSource(), solver::Decide(OnScreen()).moves.at(0).from);
    } else {
      EXPECT_EQ(hint->MarkedSource(), -1);
      EXPECT_EQ(scene->Find("HintSource"), nullptr);
      EXPECT_EQ(scene->Find("HintTarget"), nullptr);
    }
    TearDown();
    SetUp();
  }
}

TEST(Jobs, TheThreadRunnerWorksOffTheCallerInOrder) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<bool> elsewhere{true};
  std::atomic<int> done{0};
  {
    auto runner = engine::MakeThreadJobRunner();
    for (int i = 0; i < 5; ++i) {
      runner->Submit([&, i] {
        if (std::this_thread::get_id() == caller) elsewhere = false;
        order.push_back(i);
        ++done;
      });
    }
    while (done < 5) std::this_thread::yield();
  }  // joins the worker
  EXPECT_TRUE(elsewhere);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  // The default runs a job inside Submit.
  bool ran = false;
  engine::Jobs::Submit([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// Sliced jobs in the default runner: a first slice inside the submit, then each frame's budget shared by
// the jobs in the order submitted; a job finished early leaves the rest of the frame to the next. The
// thread runner runs one to its end off the caller.
TEST(Jobs, SlicedJobsShareEachFramesBudgetInTheOrderSubmitted) {
  struct Work {
    uint64_t left;
    std::vector<std::pair<int, uint64_t>> slices;  // frame, units used
  };
  auto sliced = [](const std::shared_ptr<Work>& w) {
    return [w](uint64_t budget) {
      const uint64_t use = std::min(budget, w->left);
      w->left -= use;
      w->slices.push_back({engine::Time::frameCount(), use});
      return engine::Slice{use, w->left == 0};
    };
  };
  auto frame = [] {
    engine::Time::Advance(engine::Time::kFixedStep);
    engine::Jobs::RunSlices();
  };
  engine::Jobs::SetFrameBudget(100);
  const int f0 = engine::Time::frameCount();
  auto a = std::make_shared<Work>(Work{250, {}});
  auto b = std::make_shared<Work>(Work{30, {}});
  engine::Jobs::SubmitSliced(sliced(a));
  engine::Jobs::SubmitSliced(sliced(b));  // this frame's budget is spent: it waits
  EXPECT_EQ(engine::Jobs::SlicedPending(), 2u);
  frame();
  frame();
  EXPECT_EQ(engine::Jobs::SlicedPending(), 0u);
  using Slices = std::vector<std::pair<int, uint64_t>>;
  EXPECT_EQ(a->slices, (Slices{{f0, 100}, {f0, 0}, {f0 + 1, 100}, {f0 + 2, 50}}));
  EXPECT_EQ(b->slices, (Slices{{f0 + 2, 30}}));
  frame();  // nothing left to run
  EXPECT_EQ(a->slices.size(), 4u);
  engine::Jobs::SetFrameBudget(0);
}

TEST(Jobs, TheThreadRunnerRunsASlicedJobToItsEndOffTheCaller) {
  std::atomic<bool> offCaller{false}, finished{false};
  uint64_t left = 5000;
  {
    auto runner = engine::MakeThreadJobRunner();
    const std::thread::id caller = std::this_thread::get_id();
    runner->SubmitSliced([&](uint64_t budget) {
      offCaller = std::this_thread::get_id() != caller;
      const uint64_t use = std::min<uint64_t>({budget, left, 700});
      left -= use;
      if (left == 0) finished = true;
      return engine::Slice{use, left == 0};
    });
    while (!finished) std::this_thread::yield();
  }
  EXPECT_TRUE(offCaller);
  EXPECT_EQ(left, 0u);
}

}  // namespace

namespace {

struct Ran {
  int status = -1;
  std::string out;
};

Ran RunSolve(const std::string& args) {
  Ran r;
  FILE* pipe = ::popen((std::string(VELMORA_SOLVE_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(SolveTool, PrintsTheTableLinesAndSolutions) {
  const std::vector<TableRow> table = CommittedTable();
  Ran lines = RunSolve("--levels 286-288 --optimal");
  ASSERT_EQ(lines.status, 0);
  std::istringstream in(lines.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, kLevelTableHeader);
  for (int level = 286; level <= 288; ++level) {
    ASSERT_TRUE(std::getline(in, line));
    const std::string& want = table[static_cast<size_t>(level)].line;
    // All but the timing.
    EXPECT_EQ(line.substr(0, line.rfind(',')), want.substr(0, want.rfind(',')));
  }
  EXPECT_FALSE(std::getline(in, line));

  // Level 287's solution uses the extra cell (index 13, after the 13 laid out) and wins the board.
  for (const char* extra : {"", " --optimal"}) {
    Ran solution = RunSolve(std::string("--solution 287") + extra);
    ASSERT_EQ(solution.status, 0);
    std::istringstream moves(solution.out);
    std::getline(moves, line);
    EXPECT_EQ(line, "from,to");
    Board board;
    std::string error;
    ASSERT_TRUE(DealtBoard(287, board, error));
    board = rules::WithExtraCell(board);
    bool usesExtra = false;
    int count = 0;
    for (int from, to; std::getline(moves, line) && std::sscanf(line.c_str(), "%d,%d", &from, &to) == 2;
         ++count) {
      EXPECT_TRUE(rules::ApplyMove(board, {from, to})) << line;
      usesExtra = usesExtra || from == 13 || to == 13;
    }
    EXPECT_TRUE(rules::IsWon(board));
    EXPECT_TRUE(usesExtra);
    EXPECT_EQ(std::to_string(count), table[287].fields[*extra ? 6 : 5]);
  }

  for (const char* bad :
       {"--levels 0-3", "--levels 5-2", "--levels x", "--solution 501", "--bogus", "--levels"}) {
    EXPECT_EQ(RunSolve(bad).status, 2) << bad;
  }
}

TEST(SimSolve, PlaysTheLevelToItsEnd) {
  std::ostringstream out, err;
  velmora::sim::SimDriver driver(out, err);
  velmora::sim::AddGameToSim(driver);
  std::istringstream early("solve\n");
  EXPECT_EQ(driver.Run(early), 2);
  EXPECT_NE(err.str().find("solve: no board"), std::string::npos) << err.str();
  std::istringstream script(
      "prefs-set login string solver\nprefs-set currentLVL int 20\nstart\ndump\nsolve\ndump\n");
  ASSERT_EQ(driver.Run(script), 0) << err.str();
  std::istringstream lines(out.str());
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  engine::Json before = engine::Json::parse(first), after = engine::Json::parse(second);
  EXPECT_EQ(before["stuck"], false);
  EXPECT_TRUE(before["hint"].is_array());
  EXPECT_EQ(after["level"], 20);
  EXPECT_EQ(after["filled"], after["target"]);
  EXPECT_EQ(after["ui"]["LevelCompletePanel"]["active"], true);
  EXPECT_EQ(after["stuck"], false);
  EXPECT_TRUE(after["hint"].is_null());
  EXPECT_EQ(after["steps"], std::stoi(CommittedTable()[20].fields[5]));
}

// A fresh install: the login form is up over the board, and the free race waits on level 2. `solve`
// gets past both as a player must ("Later", then taking the race on show) and wins.
TEST(SimSolve, GetsPastTheFirstLaunchPanelsLikeAPlayer) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    std::ostringstream out, err;
    velmora::sim::SimDriver driver(out, err);
    velmora::sim::AddGameToSim(driver);
    std::istringstream script("prefs-set currentLVL int " + std::to_string(level) + "\nstart\nsolve\ndump\n");
    ASSERT_EQ(driver.Run(script), 0) << err.str();
    engine::Json after = engine::Json::parse(out.str());
    EXPECT_EQ(after["level"], level);
    EXPECT_EQ(after["filled"], after["target"]);
    EXPECT_EQ(after["ui"]["LevelCompletePanel"]["active"], true);
    EXPECT_EQ(after["ui"]["LoginForm"]["active"], false);
  }
}

}  // namespace
