// A seeded random player over many levels: taps on cells and on nothing, every visible button, undo
// spam, restarts, the level list, the extra cell, advertisements that are ready or not and end either
// way, waits of any length (also around the ends of moves, undos and effects), and now and then a move
// from a solution so it wins levels too. The game's rules are checked after every action. Each run plays
// in a child process, so a crash is caught like a broken rule; a failure is shrunk to a short
// velmora-sim script and printed with the seed to rerun it.
//
//   VELMORA_MONKEY_SEED=N      seed of the first part (the others count on from it); part p starts at
//                              level 1 + 9p with the levels before it passed
//   VELMORA_MONKEY_ACTIONS=N   actions per part
//   VELMORA_LONG_RUN=1         every part, many actions each (make asan)
//   VELMORA_MONKEY_TRACE=1     print each line played and the level state after it
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/SimSession.h"

using engine::Json;
using velmora::test::Session;

namespace {

constexpr uint64_t kDefaultSeed = 20261224;
constexpr int kParts = 8;
constexpr int kDrawInterval = 13;    // the picture is built now and then: most of a frame's cost otherwise
constexpr int kQuickActions = 1500;  // part 0 in make test
constexpr int kLongActions = 12500;  // each part under VELMORA_LONG_RUN: 100,000 in all

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  unsigned long long n = std::strtoull(v, &end, 10);
  return end && *end == 0 ? n : fallback;
}

bool LongRun() {
  const char* v = std::getenv("VELMORA_LONG_RUN");
  return v && *v && std::string(v) != "0";
}

// splitmix64: the monkey's own numbers, apart from the game's generator.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  uint64_t state_;
};

// ---- the board as the dump shows it, and a small solver for it ----

struct Slot {
  int color = -1;  // -1: empty
  bool hidden = false;
};
using Cells = std::vector<std::vector<Slot>>;

Cells ReadCells(const Json& bottles) {
  Cells cells;
  if (!bottles.is_array()) return cells;
  for (const Json& b : bottles) {
    std::vector<Slot> column;
    for (const Json& s : b[0]) {
      const std::string text = s.get<std::string>();
      Slot slot;
      if (text != "_") {
        slot.hidden = !text.empty() && text.back() == 'h';
        slot.color = std::atoi(text.c_str());
      }
      column.push_back(slot);
    }
    cells.push_back(column);
  }
  return cells;
}

// The move rule of the game: the visible run of one colour on top of `from` goes whole onto the same
// colour or into an empty cell, or not at all; the top hidden prisoner of `from` is uncovered.
bool Apply(Cells& cells, size_t from, size_t to) {
  if (from == to) return false;
  std::vector<Slot>& s = cells[from];
  std::vector<Slot>& t = cells[to];
  int top = static_cast<int>(s.size()) - 1;
  while (top >= 0 && s[top].color < 0) --top;
  if (top < 0) return false;
  const int color = s[top].color;
  int run = 0;
  for (int i = top; i >= 0 && !s[i].hidden && s[i].color == color; --i) ++run;
  if (run == 0 || t.empty() || t.back().color >= 0) return false;
  size_t j = 0;
  while (j < t.size() && t[j].color >= 0) ++j;
  if (j > 0 && t[j - 1].color != color) return false;
  if (t.size() - j < static_cast<size_t>(run)) return false;
  for (int i = top; i >= 0; --i) {
    if (s[i].hidden) {
      s[i].hidden = false;
      break;
    }
  }
  for (int k = 0; k < run; ++k) {
    t[j + k] = s[top - k];
    s[top - k] = Slot{};
  }
  return true;
}

bool Sorted(const std::vector<Slot>& column) {
  for (const Slot& s : column) {
    if (s.color != column[0].color) return false;
  }
  return true;  // all empty, or full of one colour
}

bool Solved(const Cells& cells) {
  for (const auto& c : cells) {
    if (!Sorted(c)) return false;
  }
  return true;
}

std::string Key(const Cells& cells) {
  std::string key;
  for (const auto& c : cells) {
    for (const Slot& s : c) key += static_cast<char>(s.color + 2 + (s.hidden ? 64 : 0));
    key += '|';
  }
  return key;
}

// Depth-first with a visited set and a node budget: a first move of a solution, or none.
bool FirstMove(const Cells& start, std::pair<int, int>& move) {
  std::set<std::string> seen;
  int budget = 20000;
  std::function<bool(const Cells&, int)> search = [&](const Cells& cells, int depth) -> bool {
    if (Solved(cells)) return true;
    if (--budget <= 0 || depth > 200 || !seen.insert(Key(cells)).second) return false;
    for (size_t a = 0; a < cells.size(); ++a) {
      if (Sorted(cells[a]) && cells[a][0].color >= 0) continue;  // a finished cell stays
      for (size_t b = 0; b < cells.size(); ++b) {
        Cells next = cells;
        if (!Apply(next, a, b)) continue;
        if (search(next, depth + 1)) {
          if (depth == 0) move = {static_cast<int>(a), static_cast<int>(b)};
          return true;
        }
      }
    }
    return false;
  };
  return search(start, 0) && !Solved(start);
}

// ---- the rules checked after every action ----

class Referee {
 public:
  // The broken rule, "" when all hold.
  std::string Check(Session& s) {
    const std::vector<std::string> errors = s.TakeErrors();
    if (!errors.empty()) return "error line: " + errors.front();
    const Json d = s.Board({"level", "levelState", "steps", "totalSteps", "backTurns", "coins", "prisons",
                            "money", "history", "filled", "target", "bottles"});
    for (const char* counter :
         {"steps", "totalSteps", "backTurns", "coins", "prisons", "history", "filled", "level"}) {
      if (d[counter].is_number() && d[counter].get<double>() < 0)
        return std::string("negative counter: ") + counter;
    }
    if (d["money"].is_number() && d["money"].get<double>() < 0) return "negative counter: money";

    const Cells cells = ReadCells(d["bottles"]);
    std::map<int, int> colors;
    int full = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      bool gap = false;
      for (const Slot& slot : cells[i]) {
        if (slot.color < 0) {
          gap = true;
        } else {
          if (gap) return "slots not packed from the bottom in bottle " + std::to_string(i);
          ++colors[slot.color];
        }
      }
      if (!cells[i].empty() && cells[i][0].color >= 0 && Sorted(cells[i])) ++full;
    }
    // The count follows an undo that empties a counted cell once its hand-over ends.
    velmora::ElementSwitcher* switcher = velmora::ElementSwitcher::Instance();
    const bool undoing = switcher && switcher->undoInProgress();
    if (!undoing && d["filled"].is_number() && d["filled"].get<int>() > full) {
      return "filled " + std::to_string(d["filled"].get<int>()) + " with " + std::to_string(full) +
             " full cells";
    }

    // An attempt is one layout: the same first cell object from the layout until the next one.
    velmora::BottleFactory* factory =
        engine::SceneManager::Current()
            ? engine::SceneManager::Current()->FindObjectOfType<velmora::BottleFactory>()
            : nullptr;
    std::vector<velmora::Bottle*> bottles = factory ? factory->Bottles() : std::vector<velmora::Bottle*>{};
    engine::handles::Id first = bottles.empty() ? engine::handles::Id{} : bottles[0]->HandleId();
    if (!(first == attempt_)) {
      attempt_ = first;
      colors_ = colors;
    } else if (colors != colors_) {
      return "colour counts changed within an attempt";
    }

    if (velmora::Bottle* selected = switcher ? switcher->SelctedBottle() : nullptr) {
      if (std::find(bottles.begin(), bottles.end(), selected) == bottles.end()) {
        return "the selection is not a cell of the board";
      }
    }

    // Won: the level's state, or the level-complete panel coming up.
    const std::string state = d["levelState"].is_string() ? d["levelState"].get<std::string>() : "";
    engine::GameObject* panel =
        engine::SceneManager::Current()
            ? engine::SceneManager::Current()->FindIncludingInactive("LevelCompletePanel")
            : nullptr;
    const bool shown = panel && panel->activeInHierarchy();
    const bool won = (state == "Finish" && state_ != "Finish") || (shown && !panelShown_);
    state_ = state;
    panelShown_ = shown;
    if (won && !Solved(cells)) return "level won while a cell is unsorted";
    return "";
  }

 private:
  engine::handles::Id attempt_{};
  std::map<int, int> colors_;
  std::string state_;
  bool panelShown_ = false;
};

// ---- the player ----

class Player {
 public:
  explicit Player(uint64_t seed) : dice_(seed) {}

  // The next few script lines, chosen from what the screen shows now.
  std::vector<std::string> Next(Session& s) {
    const Json d = s.Board({"level", "levelState", "locked", "selected", "bottles"});
    const int bottles = d["bottles"].is_array() ? static_cast<int>(d["bottles"].size()) : 0;
    const bool won = d["levelState"] == "Finish";
    // The shop screen covers the board, and its many buttons would keep a random player in it: mostly
    // leave it, the way a player who went in by mistake would.
    if (engine::Scene* scene = engine::SceneManager::Current()) {
      const engine::GameObject* shop = scene->Find("ShopPanel");
      if (shop && dice_.Below(3) > 0) return {"press ShopCloseButton", "press MenuCloseButton"};
    }
    if (won) {
      streak_ = 0;
      if (dice_.Below(3) > 0) return {PressAnyButton()};  // mostly through the panels to the next level
    }
    // Now and then a streak of mostly correct moves, so levels get won; chaos in between.
    if (streak_ == 0 && dice_.Below(10) == 0) streak_ = dice_.Between(20, 80);
    if (streak_ > 0) {
      --streak_;
      if (dice_.Below(20) > 0) return Solution(d);
    }
    int roll = dice_.Below(100);
    if (roll < 28) return {"tap-bottle " + std::to_string(dice_.Below(std::max(bottles, 1)))};
    if (roll < 38) return Solution(d);
    if (roll < 40) {
      // Mostly at a random point: the driver's scan of the screen for a point with nothing is slow.
      if (dice_.Below(8) == 0) return {"tap-empty"};
      return {"tap-world " + std::to_string(dice_.Between(-90, 90) / 10.0) + " " +
              std::to_string(dice_.Between(-140, 140) / 10.0)};
    }
    if (roll < 43) {
      return {"tap-world " + std::to_string(dice_.Between(-90, 90) / 10.0) + " " +
              std::to_string(dice_.Between(-140, 140) / 10.0)};
    }
    if (roll < 57) return {PressAnyButton()};
    if (roll < 62) {
      std::vector<std::string> spam;
      for (int n = dice_.Between(1, 5); n > 0; --n) {
        spam.push_back("press BackButton");
        if (dice_.Below(2)) spam.push_back("frames " + std::to_string(dice_.Between(1, 3)));
      }
      return spam;
    }
    if (roll < 65) return {"press RestartButton"};
    if (roll < 68) {
      const int level = d["level"].is_number() ? d["level"].get<int>() : 1;
      return {"press MenuOpenButton", "press LevelListButton",
              "press Level." + std::to_string(dice_.Between(1, std::min(level + 2, 500)))};
    }
    if (roll < 70) return {"press ExtraBottleButton"};
    if (roll < 72) {
      // The advertisements: ready or not, watched, skipped or failed, on either network.
      static const char* const kAds[] = {"ready", "not-ready", "result finished", "result skipped",
                                         "result failed"};
      return {std::string("ads ") + (dice_.Below(2) ? "first " : "second ") + kAds[dice_.Below(5)]};
    }
    if (roll < 82) return {"frames " + std::to_string(dice_.Between(1, 8))};
    if (roll < 86) return {"advance " + std::to_string(dice_.Between(5, 300) / 100.0)};
    // Around the ends of the game's waits: 0.1 s and 0.2 s per prisoner, 0.5 s lock, 1.75 s effect.
    static const int kEnds[] = {6, 12, 24, 30, 36, 42, 48, 105, 110};
    return {"frames " + std::to_string(kEnds[dice_.Below(9)] + dice_.Between(-1, 1))};
  }

 private:
  std::vector<std::string> Solution(const Json& d) {
    if (d["locked"] == true) return {"frames " + std::to_string(dice_.Between(1, 30))};
    if (d["selected"].is_number()) return {"tap-bottle " + std::to_string(d["selected"].get<int>())};
    const Cells cells = ReadCells(d["bottles"]);
    // The last correct move changed nothing: something covers the board, so press whatever shows.
    if (Key(cells) == lastSolved_) {
      lastSolved_.clear();
      return {PressAnyButton()};
    }
    std::pair<int, int> move;
    if (!FirstMove(cells, move)) return {"press RestartButton"};
    lastSolved_ = Key(cells);
    return {"tap-bottle " + std::to_string(move.first), "tap-bottle " + std::to_string(move.second)};
  }

  // A visible button that `press NAME` reaches (the first object of that name with a button).
  std::string PressAnyButton() {
    engine::Scene* scene = engine::SceneManager::Current();
    // Grouped by the name before its dot, so the hundreds of level entries count as one control; mostly
    // ones that can be pressed.
    std::map<std::string, std::vector<std::string>> groups;
    const bool pressable = dice_.Below(5) > 0;
    if (scene) {
      for (engine::Button* b : scene->FindObjectsOfType<engine::Button>()) {
        const std::string& name = b->gameObject()->name();
        if (name.empty() || name.find_first_of(" \t#") != std::string::npos) continue;
        if (pressable && !b->IsInteractable()) continue;
        groups[name.substr(0, name.find('.'))].push_back(name);
      }
    }
    if (groups.empty()) return "frames 1";
    auto group = groups.begin();
    std::advance(group, dice_.Below(static_cast<int>(groups.size())));
    const std::vector<std::string>& names = group->second;
    return "press " + names[static_cast<size_t>(dice_.Below(static_cast<int>(names.size())))];
  }

  Dice dice_;
  int streak_ = 0;
  std::string lastSolved_;  // the board the last correct move was played on
};

// ---- runs in a child process ----

struct Outcome {
  bool failed = false;
  std::string message;
};

// Runs body(report) in a child; report(text) records the broken rule. A crash counts as a failure.
template <typename F>
Outcome InChild(F&& body, bool quiet) {
  char path[] = "/tmp/velmora-monkey-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {true, "cannot make a scratch file"};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
    }
    auto report = [fd](const std::string& text) {
      if (write(fd, text.data(), text.size()) < 0) _exit(3);
    };
    _exit(body(report) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  close(fd);
  unlink(path);
  Outcome out;
  out.message = text.str();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return out;
  out.failed = true;
  if (out.message.empty()) {
    out.message = WIFSIGNALED(status) ? "crash: signal " + std::to_string(WTERMSIG(status))
                                      : "crash: exit status " + std::to_string(WEXITSTATUS(status));
  }
  return out;
}

// Plays the lines from a fresh start, checking after each; refused lines are skipped as a player's
// taps on nothing would be.
Outcome Replay(const std::string& prelude, const std::vector<std::string>& lines, bool quiet) {
  return InChild(
      [&](const auto& report) {
        Session s(prelude);
        s.Driver().Backend().SetDrawInterval(kDrawInterval);
        Referee referee;
        if (std::string broken = referee.Check(s); !broken.empty()) {
          report(broken);
          return false;
        }
        for (const std::string& line : lines) {
          std::string error;
          s.TryRun(line, error);
          if (std::string broken = referee.Check(s); !broken.empty()) {
            report(broken);
            return false;
          }
        }
        return true;
      },
      quiet);
}

std::string Kind(const std::string& message) {
  return message.substr(0, message.find(':'));
}

// Delta debugging: drop chunks of the lines while the same rule still breaks, within a budget.
std::vector<std::string> Shrink(const std::string& prelude, std::vector<std::string> lines,
                                const std::string& kind) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  size_t n = 2;
  while (lines.size() >= 2 && std::chrono::steady_clock::now() < deadline) {
    const size_t chunk = (lines.size() + n - 1) / n;
    bool reduced = false;
    for (size_t start = 0; start < lines.size(); start += chunk) {
      std::vector<std::string> candidate(lines.begin(), lines.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(),
                       lines.begin() + static_cast<long>(std::min(start + chunk, lines.size())), lines.end());
      Outcome o = Replay(prelude, candidate, true);
      if (o.failed && Kind(o.message) == kind) {
        lines = candidate;
        n = std::max<size_t>(n - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      if (n >= lines.size()) break;
      n = std::min(lines.size(), n * 2);
    }
  }
  return lines;
}

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, PlaysByTheRulesWhateverItTaps) {
  const int part = GetParam();
  if (part > 0 && !LongRun()) GTEST_SKIP() << "the other parts run with VELMORA_LONG_RUN=1";
  const uint64_t seed = EnvNumber("VELMORA_MONKEY_SEED", kDefaultSeed) + static_cast<uint64_t>(part);
  const int actions =
      static_cast<int>(EnvNumber("VELMORA_MONKEY_ACTIONS", LongRun() ? kLongActions : kQuickActions));
  const std::string rerun =
      "VELMORA_MONKEY_SEED=" + std::to_string(seed - static_cast<uint64_t>(part)) +
      " VELMORA_MONKEY_ACTIONS=" + std::to_string(actions) + (part > 0 ? " VELMORA_LONG_RUN=1" : "") +
      " velmora_tests --gtest_filter='*Monkey.PlaysByTheRulesWhateverItTaps/" + std::to_string(part) + "'";
  // Each part starts further on (a player who has passed the levels before), so the parts together cover
  // many levels, hidden ones included.
  const int firstLevel = 1 + 9 * part;
  std::string prelude;
  if (firstLevel > 1) {
    prelude = "prefs-set currentLVL int " + std::to_string(firstLevel) + "\n";
    for (int level = 1; level < firstLevel; ++level) {
      prelude += "prefs-set pasedLVL" + std::to_string(level) + " int " + std::to_string(level) + "\n";
    }
  }
  std::printf("monkey: seed %llu, %d actions from level %d; rerun: %s\n",
              static_cast<unsigned long long>(seed), actions, firstLevel, rerun.c_str());

  // The child writes every line before it plays it, so a crash leaves the lines that led to it.
  char linesPath[] = "/tmp/velmora-monkey-lines-XXXXXX";
  const int linesFd = mkstemp(linesPath);
  ASSERT_GE(linesFd, 0);
  int levels = 0;
  const bool trace = EnvNumber("VELMORA_MONKEY_TRACE", 0) != 0;  // each line and the level it left, on stderr
  Outcome run = InChild(
      [&](const auto& report) {
        Session s(prelude);
        s.Driver().Backend().SetDrawInterval(kDrawInterval);
        Referee referee;
        Player player(seed);
        std::set<int> reached;
        for (int done = 0; done < actions;) {
          for (const std::string& line : player.Next(s)) {
            const std::string entry = line + "\n";
            if (write(linesFd, entry.data(), entry.size()) < 0) return false;
            std::string error;
            s.TryRun(line, error);
            ++done;
            if (trace)
              std::fprintf(stderr, "%s  # %s\n", line.c_str(),
                           s.Board({"level", "levelState", "filled"}).dump().c_str());
            if (std::string broken = referee.Check(s); !broken.empty()) {
              report(broken);
              return false;
            }
          }
          Json level = s.Board({"level"})["level"];
          if (level.is_number()) reached.insert(level.get<int>());
        }
        report("levels " + std::to_string(reached.size()));
        return true;
      },
      false);
  std::ifstream linesIn(linesPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(linesIn, line);) lines.push_back(line);
  close(linesFd);
  unlink(linesPath);

  if (!run.failed) {
    if (run.message.rfind("levels ", 0) == 0) levels = std::atoi(run.message.c_str() + 7);
    std::printf("monkey: %zu actions over %d levels\n", lines.size(), levels);
    EXPECT_GE(levels, actions >= kQuickActions ? 2 : 1) << "the monkey should win levels now and then";
    return;
  }
  std::vector<std::string> shrunk = Shrink(prelude, lines, Kind(run.message));
  std::string script = prelude + Session::kStart;
  for (const std::string& line : shrunk) script += line + "\n";
  ADD_FAILURE() << "monkey (seed " << seed << ") after " << lines.size() << " actions: " << run.message
                << "\nrerun: " << rerun << "\nshrunk to " << shrunk.size() << " lines (velmora-sim script):\n"
                << script;
}

INSTANTIATE_TEST_SUITE_P(Parts, Monkey, ::testing::Range(0, kParts));

}  // namespace
