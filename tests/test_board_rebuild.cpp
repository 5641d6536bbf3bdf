// A board rebuilt (restart, a level from the level list) while a move, an undo or a closing effect of
// the old board is still running: in every frame of the routine's life the new board must come out as
// a fresh one, with nothing of the old board carried over, and play on like one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/Element.h"
#include "engine/FoundVector.h"
#include "engine/Jobs.h"
#include "engine/SpriteRenderer.h"
#include "presentation/CellHighlight.h"
#include "presentation/ElementDraw.h"
#include "rules/Board.h"
#include "solver/Solver.h"
#include "tests/SimSession.h"
#include "ui/HintControl.h"

using engine::Json;
using velmora::test::Session;

namespace {

struct Routine {
  const char* name;
  const char* before;  // brings the board to where the routine starts
  const char* action;  // starts it
  int busyFrames;      // its first frames, where it hands over and lands; the rest is one long wait
};
struct Rebuild {
  const char* name;
  const char* script;
};

// Level 1: bottles 0 and 1 hold the same two colours, bottle 2 is empty.
const Routine kRoutines[] = {
    {"move", "", "tap-bottle 0\ntap-bottle 2\n", 600},
    {"undo", "tap-bottle 0\ntap-bottle 2\nadvance 1\n", "press BackButton\n", 600},
    {"effect", "tap-bottle 0\ntap-bottle 2\nadvance 1\n", "tap-bottle 1\ntap-bottle 2\n",
     60},  // fills bottle 2
};
const Rebuild kRebuilds[] = {
    {"restart", "press RestartButton\n"},
    {"levelList", "press MenuOpenButton\npress LevelListButton\npress Level.1\n"},
};

// After the rebuild: a move (recorded, and the lock given back 0.7 s after the tap) and its undo (both
// prisoners handed back 0.4 s after the press), as on a fresh board.
const char* kMoveAfter = "tap-bottle 0\ntap-bottle 2\nframes 42\n";
const char* kUndoAfter = "press BackButton\nframes 25\n";
constexpr int kFollowUpFrames = 2 + 42 + 1 + 25;

// Frames from the routine's start until every routine it set going has ended.
int LifeOf(const Routine& r) {
  Session s;
  s.Run(r.before);
  const size_t idle = Session::Routines();
  s.Run(r.action);
  int frames = 0;
  while (Session::Routines() > idle && frames < 600) {
    s.Run("frames 1\n");
    ++frames;
  }
  return frames;
}

// The long run (make asan) tries every frame; the quick one skips the middle of the effect's 1.75 s wait,
// keeping the frames where it lands, starts its blows and reports.
bool LongRun() {
  const char* v = std::getenv("VELMORA_LONG_RUN");
  return v && *v && std::string(v) != "0";
}

class BoardRebuild : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(BoardRebuild, InEveryFrameOfTheRoutineLeavesAFreshBoardThatPlaysOn) {
  const Routine& routine = kRoutines[std::get<0>(GetParam())];
  const Rebuild& rebuild = kRebuilds[std::get<1>(GetParam())];

  Json fresh, moved, undone;
  {
    Session s;
    fresh = s.Board();
    s.Run(kMoveAfter);
    moved = s.Board();
    s.Run(kUndoAfter);
    undone = s.Board();
  }
  const int life = LifeOf(routine);
  ASSERT_GT(life, 10) << "the routine should outlive its first frames";
  ASSERT_LT(life, 600);
  RecordProperty("life", life);

  for (int k = 0; k <= life + 1; ++k) {
    if (!LongRun() && k > routine.busyFrames && k < life - 20) continue;
    SCOPED_TRACE(std::string(routine.name) + ", " + rebuild.name + " after " + std::to_string(k) + " frames");
    Session s;
    s.Run(routine.before);
    s.Run(routine.action);
    s.Run("frames " + std::to_string(k) + "\n");
    s.Run(rebuild.script);
    EXPECT_EQ(s.Board(), fresh);
    s.Run(kMoveAfter);  // a tap at once: the old routine holds no lock
    EXPECT_EQ(s.Board(), moved);
    s.Run(kUndoAfter);
    EXPECT_EQ(s.Board(), undone);
    // Past every wait the old board's routine had left: still nothing of it counted.
    s.Run("frames " + std::to_string(std::max(0, life + 2 - k - kFollowUpFrames)) + "\n");
    EXPECT_EQ(s.Board(), undone);
    EXPECT_EQ(s.Errors(), std::vector<std::string>{});
    if (HasFailure()) break;  // one frame's report is enough
  }
}

INSTANTIATE_TEST_SUITE_P(All, BoardRebuild,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kRoutines[std::get<0>(info.param)].name) + "_" +
                                  kRebuilds[std::get<1>(info.param)].name;
                         });

// The three reports that started this: a stale turn undone on freed slots, a cell counted on the new
// board, and hand-overs on slots that are about to go.
TEST(BoardRebuildReports, OldRoutinesLeaveNothingOnTheNewBoard) {
  struct Case {
    const char* script;
    int history, filled;
  };
  const Case cases[] = {
      {"tap-bottle 0\ntap-bottle 2\nframes 11\npress RestartButton\n", 0, 0},
      {"tap-bottle 0\ntap-bottle 2\nframes 9\npress MenuOpenButton\npress LevelListButton\npress Level.1\n",
       0, 0},
      {"tap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 2\nframes 143\npress RestartButton\n",
       0, 0},
      {"tap-bottle 0\ntap-bottle 2\nframes 5\npress RestartButton\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Session s;
    s.Run(c.script);
    Json d = s.Board();
    EXPECT_EQ(d["history"], c.history);
    EXPECT_EQ(d["filled"], c.filled);
    // An undo now has nothing to take back; solving one cell does not win the level.
    s.Run(
        "advance 1\npress BackButton\nadvance 1\ntap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\n"
        "tap-bottle 2\nadvance 3\n");
    d = s.Board();
    EXPECT_EQ(d["filled"], 1);
    EXPECT_EQ(d["levelState"], "Start");
    EXPECT_EQ(s.Errors(), std::vector<std::string>{});
  }
}

}  // namespace

namespace {

// The winning move taken back while its cell's closing effect still waits: whenever the effect ends,
// during the undo's hand-over or after it, the cell is not counted and the level is not won.
TEST(BoardRebuildReports, UndoingTheWinningMoveAroundTheEndOfItsEffectNeverWins) {
  for (int k = 95; k <= 140; ++k) {
    SCOPED_TRACE("undo " + std::to_string(k) + " frames after the winning move");
    Session s;
    s.Run(
        "tap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 2\nadvance 1\ntap-bottle 1\n"
        "tap-bottle 0\nframes " +
        std::to_string(k) + "\n");
    engine::GameObject* panel = engine::SceneManager::Current()->FindIncludingInactive("LevelCompletePanel");
    ASSERT_NE(panel, nullptr);
    if (panel->activeInHierarchy()) break;  // won before the undo: the rest of the frames are later still
    s.Run("press BackButton\nadvance 1\n");
    Json d = s.Board();
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_EQ(d["filled"], 1);
    EXPECT_EQ(s.Errors(), std::vector<std::string>{});
    if (HasFailure()) break;
  }
}

}  // namespace

// Every routine that can be alive on a board, and the board rebuilt in each frame of its life by each way
// there is (restart, the next level, a level from the list). The cells of a layout are kept and built
// again in place by the next one, so this is also where anything of an old cell that outlives it shows:
// the new board must be the dealt one down to each prisoner's drawing, with no selection, glow, mark or
// routine of the old one, and play on exactly as a board laid out at rest.

namespace {

// What the player sees of a board beyond the dump's cells: each prisoner's drawing against its slot, the
// glows and hint marks, the notice.
Json Drawn() {
  using namespace velmora;
  Json out = Json::object();
  engine::Scene* scene = engine::SceneManager::Current();
  auto* factory = scene->FindObjectOfType<BottleFactory>();
  Json cells = Json::array();
  for (Bottle* b : factory->Bottles()) {
    Json slots = Json::array();
    for (Element* e : b->Elements()) {
      ElementDraw* d = e->DrawElement();
      if (!d) {
        slots.push_back(nullptr);
        continue;
      }
      slots.push_back(
          Json::array({d->gameObject()->parent() == e->gameObject(), d->color() == e->ElementColor(),
                       d->isHidden(), d->_hideSprite->activeSelf(), d->_ColorSprite->sortingOrder,
                       d->gameObject()->transform().position().y}));
    }
    cells.push_back(Json::array({slots, b->GetComponent<CellHighlight>()->IsLit()}));
  }
  out["cells"] = cells;
  out["marks"] = scene->Find("HintSource") != nullptr || scene->Find("HintTarget") != nullptr;
  out["notice"] = HintControl::Instance() ? HintControl::Instance()->StuckNotice() : "";
  return out;
}

struct Alive {
  const char* name;
  const char* before;  // the level and what leads up to the routine
  const char* action;  // starts it
  int life;            // frames it lasts; 0: until the running routines are back to those before it
};
// Level 1: bottles 0 and 1 hold the same two colours, bottle 2 is empty; level 287 cannot be won as dealt.
const Alive kAlive[] = {
    {"door", "", "tap-bottle 0\n", 0},
    {"flight", "", "tap-bottle 0\ntap-bottle 2\n", 0},
    {"undo", "tap-bottle 0\ntap-bottle 2\nadvance 1\n", "press BackButton\n", 0},
    {"win", "tap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 2\nadvance 1\n",
     "tap-bottle 1\ntap-bottle 0\n", 0},
    {"hint", "", "press HintButton\n", 245},
    {"extraCell", "", "press ExtraBottleButton\n", 0},
    {"stuck", "console level 287\nadvance 5\n", "", 60},
};
const Rebuild kWays[] = {
    {"restart", "press RestartButton\n"},
    {"nextLevel", "console level 2\nframes 1\n"},  // the layout's frame, as a press has
    {"levelList", "press MenuOpenButton\npress LevelListButton\npress Level.1\n"},
};

int LifeOf(const Alive& a) {
  if (a.life > 0) return a.life;
  Session s;
  s.Run(a.before);
  const size_t idle = Session::Routines();
  s.Run(a.action);
  int frames = 0;
  while (Session::Routines() > idle && frames < 900) {
    s.Run("frames 1\n");
    ++frames;
  }
  return frames;
}

struct Seen {
  Json board, drawn;
  size_t routines;
};
Seen Look(Session& s) {
  return {s.Board(), Drawn(), Session::Routines()};
}

class BoardRebuiltInEveryFrame : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(BoardRebuiltInEveryFrame, LeavesTheDealtBoardThatPlaysOn) {
  const Alive& alive = kAlive[std::get<0>(GetParam())];
  const Rebuild& way = kWays[std::get<1>(GetParam())];
  const int life = LifeOf(alive);
  ASSERT_GT(life, 5) << "the routine should outlive its first frames";
  ASSERT_LT(life, 900);

  // The same rebuild of a board at rest, and the same play after it.
  auto playOn = [](Session& s, std::vector<Seen>& seen) {
    seen.push_back(Look(s));
    s.Run(kMoveAfter);
    seen.push_back(Look(s));
    s.Run(kUndoAfter);
    seen.push_back(Look(s));
    s.Run("advance 3\n");  // past every wait an old routine could have left
    seen.push_back(Look(s));
  };
  std::map<std::string, std::vector<Seen>> atRest;  // by the level the rebuild lands on
  auto reference = [&](const Json& level) -> const std::vector<Seen>& {
    const std::string key = level.dump();
    auto it = atRest.find(key);
    if (it != atRest.end()) return it->second;
    Session s;
    s.Run("console level " + key + "\nadvance 5\n" + way.script);
    std::vector<Seen> seen;
    playOn(s, seen);
    return atRest[key] = seen;
  };

  for (int k = 0; k <= life + 1; ++k) {
    // The long run (make asan) tries every frame; the quick one the first and last frames of the life
    // and every twentieth in between.
    if (!LongRun() && k > 12 && k < life - 12 && k % 20 != 0) continue;
    SCOPED_TRACE(std::string(alive.name) + ", " + way.name + " after " + std::to_string(k) + " frames");
    Session s;
    s.Run(alive.before);
    s.Run(alive.action);
    s.Run("frames " + std::to_string(k) + "\n");
    s.Run(way.script);
    std::vector<Seen> seen;
    playOn(s, seen);
    const std::vector<Seen>& expected = reference(seen.front().board["level"]);
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i) + " of the play after the rebuild");
      EXPECT_EQ(seen[i].board, expected[i].board);
      EXPECT_EQ(seen[i].drawn, expected[i].drawn);
    }
    // Once the waits of the game's start are over too, as many routines run as on the board at rest.
    EXPECT_EQ(seen.back().routines, expected.back().routines) << "a routine of the old board still runs";
    EXPECT_EQ(seen.front().board["selected"], nullptr);
    EXPECT_EQ(s.Errors(), std::vector<std::string>{});
    if (HasFailure()) break;  // one frame's report is enough
  }
}

INSTANTIATE_TEST_SUITE_P(All, BoardRebuiltInEveryFrame,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kAlive[std::get<0>(info.param)].name) + "_" +
                                  kWays[std::get<1>(info.param)].name;
                         });

}  // namespace

namespace {

// The kept cells as the board grows and shrinks: a small board, then the largest band (most of it new),
// another board of it (all kept cells), then the small one again. Each board is the one a fresh game lays
// out for that level, and it is won as that one is.
TEST(BoardRebuildPool, GrowsWithTheBoardAndGivesBackWhatASmallerOneLeaves) {
  auto laidOut = [](int level) {
    Session fresh;
    fresh.Run("console level " + std::to_string(level) + "\nframes 1\n");
    return std::make_pair(fresh.Board(), Drawn());
  };
  struct Step {
    int level;
    size_t spares;  // kept cells once the old board has gone
  };
  const Step steps[] = {{301, 3}, {302, 15}, {301, 15}, {1, 3}};
  std::vector<std::pair<Json, Json>> expected;
  for (const Step& step : steps) expected.push_back(laidOut(step.level));

  Session s;
  auto spares = [] {
    engine::Scene* scene = engine::SceneManager::Current();
    return scene->PooledSpares(scene->FindObjectOfType<velmora::BottleFactory>()->_spawnPrefab);
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("level " + std::to_string(steps[i].level));
    s.Run("console level " + std::to_string(steps[i].level) + "\nframes 1\n");
    EXPECT_EQ(s.Board(), expected[i].first);
    EXPECT_EQ(Drawn(), expected[i].second);
    EXPECT_EQ(spares(), steps[i].spares);
  }
  s.Run("console level 301\nadvance 3\nsolve\nadvance 5\n");
  const Json won = s.Board();
  EXPECT_EQ(won["filled"], won["target"]);
  EXPECT_EQ(s.Errors(), std::vector<std::string>{});
}

}  // namespace

namespace {

// The hint's checks run a frame's budget at a time, and while the player thinks the boards one move on
// are checked ahead. Whatever frame of that work the board changes in (a restart, an undo, the extra
// cell, another level), the hint then speaks of the board shown: stuck exactly when the plain search
// finds it lost, the notice only then, and no work left running. A small budget spreads the work over
// many frames.
struct CheckAlive {
  const char* name;
  int level;
  bool move;        // a move first: the landing's check, else the level start's
  uint64_t budget;  // units a frame
};
const CheckAlive kChecks[] = {
    {"levelStartLost", 287, false, 512},  // lost as dealt: the check, then the board with the extra cell
    {"landing", 35, true, 6},
};
const Rebuild kBoardChanges[] = {
    {"restart", "press RestartButton\n"},
    {"undo", "press BackButton\n"},
    {"extraCell", "press ExtraBottleButton\n"},
    {"level", "console level 30\nframes 1\n"},
};

velmora::rules::Board Shown() {
  velmora::rules::Board b;
  auto* factory = engine::SceneManager::Current()->FindObjectOfType<velmora::BottleFactory>();
  EXPECT_TRUE(factory && factory->ReadBoard(*velmora::ColorGenerator::colorGenerator(), b));
  return b;
}

// Runs frames until no check work is left and nothing is handed over; the frames it took.
int Settle(Session& s) {
  int frames = 0;
  while (frames < 6000 && (engine::Jobs::SlicedPending() > 0 || s.Board({"locked"})["locked"] == true)) {
    s.Run("frames 1\n");
    ++frames;
  }
  return frames;
}

// The level, and for a landing the first move allowed on it tapped; then the frames until the first
// check work is handed over.
void Begin(Session& s, const CheckAlive& c) {
  s.Run("console level " + std::to_string(c.level) + "\n");
  for (int i = 0; i < 900 && engine::Jobs::SlicedPending() == 0; ++i) s.Run("frames 1\n");
  if (!c.move) return;
  Settle(s);
  const velmora::rules::Board b = Shown();
  for (int from = 0; from < static_cast<int>(b.cells.size()); ++from) {
    for (int to = 0; to < static_cast<int>(b.cells.size()); ++to) {
      if (!velmora::rules::MoveAllowed(b, {from, to})) continue;
      s.Run("tap-bottle " + std::to_string(from) + "\ntap-bottle " + std::to_string(to) + "\n");
      return;
    }
  }
  ADD_FAILURE() << "no move on level " << c.level;
}

class HintCheckInEveryFrame : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void TearDown() override { engine::Jobs::SetFrameBudget(0); }
};

TEST_P(HintCheckInEveryFrame, SpeaksOfTheBoardShown) {
  const CheckAlive& alive = kChecks[std::get<0>(GetParam())];
  const Rebuild& way = kBoardChanges[std::get<1>(GetParam())];
  engine::Jobs::SetFrameBudget(alive.budget);
  int life = 0;
  {
    Session s;
    Begin(s, alive);
    life = Settle(s);
  }
  ASSERT_GT(life, 5) << "the work should outlive its first frames";
  for (int k = 0; k <= life + 1; ++k) {
    if (!LongRun() && k > 8 && k < life - 8 && k % 10 != 0) continue;
    SCOPED_TRACE(std::string(alive.name) + ", " + way.name + " after " + std::to_string(k) + " frames");
    Session s;
    Begin(s, alive);
    s.Run("frames " + std::to_string(k) + "\n" + way.script);
    Settle(s);
    s.Run("frames 2\n");
    const velmora::rules::Board board = Shown();
    const bool lost =
        velmora::solver::Decide(board, {.shorten = false}).outcome == velmora::solver::Outcome::Unsolvable;
    velmora::HintControl* hint = velmora::HintControl::Instance();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->IsStuck(), lost);
    if (lost) {
      EXPECT_NE(hint->StuckNotice(), "");
    } else {
      EXPECT_EQ(hint->StuckNotice(), "");
    }
    EXPECT_EQ(engine::Jobs::SlicedPending(), 0u);
    EXPECT_EQ(s.Errors(), std::vector<std::string>{});
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(All, HintCheckInEveryFrame,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kChecks[std::get<0>(info.param)].name) + "_" +
                                  kBoardChanges[std::get<1>(info.param)].name;
                         });

}  // namespace
