// velmora-sim with a preferences file, killed with SIGKILL at random moments while it wins levels:
// every level it reported won is still stored, a completion is never stored in part, and the file
// always opens as a store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "rules/Board.h"
#include "solver/Solver.h"

namespace fs = std::filesystem;
using engine::Json;

namespace {

constexpr int kLevels = 4;  // the first hidden level is 5; these four have open boards
constexpr int kTrials = 32;
constexpr int kAtOnce = 8;
// First-win rewards of levels 1..4 (10 × level) add up level by level.
int CoinsAfter(int levels) {
  return 5 * levels * (levels + 1);
}

// The board of a dump as the board rules see it: a colour's id is its number plus one. The four levels
// played here have no covered prisoners.
velmora::rules::Board ReadBoard(const Json& dump) {
  velmora::rules::Board board;
  for (const Json& bottle : dump["bottles"]) {
    std::vector<int> cell;
    board.slots = static_cast<int>(bottle["slots"].size());
    for (const Json& slot : bottle["slots"]) {
      const std::string s = slot.get<std::string>();
      if (s != "_") cell.push_back(std::stoi(s) + 1);
    }
    board.cells.push_back(cell);
    board.hidden.push_back(0);
  }
  return board;
}

// The fewest moves, so the recorded run is as short as the level allows.
bool Solve(const velmora::rules::Board& start, std::vector<velmora::rules::Move>& moves) {
  const velmora::solver::Result result = velmora::solver::SolveOptimal(start);
  moves = result.moves;
  return result.solved();
}

// Plays levels 1..kLevels in-process and writes down what a player did: the script the binary replays.
std::string RecordScript() {
  std::ostringstream out, err;
  velmora::sim::SimDriver driver(out, err);
  std::string script;
  auto run = [&](const std::string& lines) {
    std::istringstream in(lines);
    EXPECT_EQ(driver.Run(in), 0) << lines << err.str();
    script += lines;
    std::string last;
    std::istringstream dumps(out.str());
    for (std::string line; std::getline(dumps, line);) last = line;
    Json dump;
    std::string error;
    EXPECT_TRUE(engine::ParseJson(last, dump, error)) << error;
    return dump;
  };
  // No login form over the board; the free-race offer and the tutorial already behind the player.
  Json dump =
      run("prefs-set login string kill-test\nprefs-set free_race_give_refs int 1\nprefs-set TutorialComplete "
          "int 1\n"
          "start\ndump\n");
  for (int level = 1; level <= kLevels; ++level) {
    std::vector<velmora::rules::Move> moves;
    EXPECT_TRUE(Solve(ReadBoard(dump), moves)) << "level " << level;
    std::string lines;
    for (const auto& [from, to] : moves) {
      lines += "tap-bottle " + std::to_string(from) + "\ntap-bottle " + std::to_string(to) + "\nadvance 1\n";
    }
    dump = run(lines + "advance 2\ndump\n");
    EXPECT_EQ(dump["ui"]["LevelCompletePanel"]["active"], true)
        << "level " << level << ": " << lines << dump["bottles"].dump() << dump["log"].dump()
        << dump["alerts"].dump();
    if (dump["ui"]["PrizeNextButton"]["active"] == true) run("press PrizeNextButton\ndump\n");
    dump = run("press NextLevelButton\nframes 2\ndump\n");
    EXPECT_EQ(dump["passed"].size(), static_cast<size_t>(level));
  }
  return script;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t Spawn(const fs::path& script, const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(120);
    dup2(out, 1);
    dup2(err, 2);
    execl(VELMORA_SIM_PATH, VELMORA_SIM_PATH, "--prefs", (folder / "prefs.db").c_str(), "--script",
          script.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  return child;
}

// The levels the last complete dump line reported passed.
std::vector<int> ReportedPassed(const std::string& out) {
  std::vector<int> passed;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (lines.eof()) break;  // a line the kill cut short
    Json dump;
    std::string error;
    if (engine::ParseJson(line, dump, error)) passed = dump["passed"].get<std::vector<int>>();
  }
  return passed;
}

TEST(KillTest, EveryWinReportedBeforeAKillIsStoredWholeAndTheFileAlwaysOpens) {
  const std::string script = RecordScript();
  if (HasFailure()) return;
  std::string pattern = (fs::temp_directory_path() / "velmora-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "wins.sim") << script;

  // One run to its end, to know how long a run takes.
  fs::create_directories(dir / "whole");
  const auto begin = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(Spawn(dir / "wins.sim", dir / "whole"), &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "whole" / "err");
  ASSERT_EQ(ReportedPassed(ReadAll(dir / "whole" / "out")).size(), static_cast<size_t>(kLevels));

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, seconds);
  std::map<size_t, int> killedAfter;  // wins reported before the kill → trials
  for (int first = 0; first < kTrials; first += kAtOnce) {
    std::vector<std::pair<double, int>> plan;  // kill moment, trial
    std::vector<pid_t> children(kAtOnce);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kAtOnce; ++k) {
      const fs::path folder = dir / std::to_string(first + k);
      fs::create_directories(folder);
      children[static_cast<size_t>(k)] = Spawn(dir / "wins.sim", folder);
      plan.emplace_back(moment(random), k);
    }
    std::sort(plan.begin(), plan.end());
    for (const auto& [at, k] : plan) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(at));
      kill(children[static_cast<size_t>(k)], SIGKILL);
    }
    for (pid_t child : children) {
      waitpid(child, &status, 0);
      // The document-database library keeps a shared-memory file per process and removes it only at a
      // normal exit; a killed one leaves it, and a later process given the same pid warns on stderr.
      std::error_code ignored;
      fs::remove(fs::path("/dev/shm") / ("mongoc-" + std::to_string(child)), ignored);
    }

    for (int k = 0; k < kAtOnce; ++k) {
      const fs::path folder = dir / std::to_string(first + k);
      SCOPED_TRACE("trial " + std::to_string(first + k) + ", seed " + std::to_string(seed));
      const std::vector<int> reported = ReportedPassed(ReadAll(folder / "out"));
      ++killedAfter[reported.size()];
      if (!fs::exists(folder / "prefs.db")) {
        EXPECT_TRUE(reported.empty());
        continue;
      }
      engine::MemoryLogSink log;
      engine::Debug::AddSink(&log);
      auto store = engine::PreferencesStore::Open((folder / "prefs.db").string());
      engine::Debug::RemoveSink(&log);
      EXPECT_EQ(store->Path(), (folder / "prefs.db").string());
      EXPECT_TRUE(store->Problem().empty()) << store->Problem();
      for (const auto& line : log.Lines()) ADD_FAILURE() << line.second;
      for (int level : reported) EXPECT_TRUE(store->HasKey("pasedLVL" + std::to_string(level))) << level;
      // Whatever was stored, a completion is there whole: its mark, the next level and its coins.
      int stored = 0;
      while (stored < kLevels && store->HasKey("pasedLVL" + std::to_string(stored + 1))) ++stored;
      EXPECT_GE(stored, static_cast<int>(reported.size()));
      if (stored > 0) {
        EXPECT_EQ(store->GetInt("currentLVL"), stored + 1);
        EXPECT_EQ(store->GetInt("money"), CoinsAfter(stored));
      }
      for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
      }
    }
  }
  std::ostringstream spread;
  for (const auto& [wins, trials] : killedAfter) spread << " " << trials << "×" << wins;
  std::cout << "[ kill test ] a run takes " << seconds
            << " s; trials by wins reported before the kill:" << spread.str() << " (seed " << seed << ")\n";
  std::error_code ec;
  if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
