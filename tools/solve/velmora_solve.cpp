// velmora-solve [--levels A-B] [--optimal] [--solution N]
//   --levels A-B   the levels to decide (default 1-500); one CSV line each, in level order
//   --optimal      also find the fewest moves (the optimal_moves column)
//   --solution N   print level N's solution as "from,to" cell index pairs instead of the table
//                  (creation order, the extra cell last; the fewest moves with --optimal)
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "scene/LevelBoards.h"

namespace {

constexpr const char* kUsage = "usage: velmora-solve [--levels A-B] [--optimal] [--solution N]";
constexpr int kMaxLevel = 500;

int Fail(const std::string& message) {
  std::cerr << "velmora-solve: " << message << "\n" << kUsage << "\n";
  return 2;
}

// The cores this process may run on (taskset, a container's share), not every core of the machine:
// more workers than that only hold more search tables in memory at once.
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool ParseLevel(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= kMaxLevel;
}

}  // namespace

int main(int argc, char** argv) {
  engine::RuntimeScope runtime;
  int first = 1, last = kMaxLevel, solutionLevel = 0;
  bool optimal = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage << "\n";
      return 0;
    }
    if (option == "--optimal") {
      optimal = true;
      continue;
    }
    if (option != "--levels" && option != "--solution") return Fail("unknown option '" + option + "'");
    if (i + 1 >= argc) return Fail(option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--solution") {
      if (!ParseLevel(value, solutionLevel))
        return Fail("--solution needs a level from 1 to 500, not '" + value + "'");
      continue;
    }
    const size_t dash = value.find('-');
    const std::string a = value.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : value.substr(dash + 1);
    if (!ParseLevel(a, first) || !ParseLevel(b, last) || first > last) {
      return Fail("--levels needs A-B with 1 <= A <= B <= 500, not '" + value + "'");
    }
  }

  std::string error;
  if (solutionLevel > 0) {
    velmora::LevelReport report;
    if (!velmora::ReportLevel(solutionLevel, optimal, report, error)) return Fail(error);
    if (!report.solvableWithExtra) {
      std::cerr << "velmora-solve: level " << solutionLevel
                << " cannot be won, not even with the extra cell\n";
      return 1;
    }
    std::cout << "from,to\n";
    for (const auto& m : optimal ? report.optimalSolution : report.solution)
      std::cout << m.from << "," << m.to << "\n";
    return 0;
  }

  const int count = last - first + 1;
  std::vector<velmora::LevelReport> reports(static_cast<size_t>(count));
  std::vector<std::string> errors(static_cast<size_t>(count));
  std::vector<char> ok(static_cast<size_t>(count), 0);
  std::vector<int> palette;
  if (!velmora::PaletteForDeal(palette, error)) return Fail(error);
  std::atomic<int> next{0};
  const int workers = std::max(1, std::min(count, Cores()));
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      // Last level first: the later levels are the larger boards, so the small ones fill the end
      // instead of one worker finishing a large one alone.
      for (int taken = next++; taken < count; taken = next++) {
        const int k = count - 1 - taken;
        // Dealing is pure, so each worker deals its own levels.
        velmora::rules::Board board;
        ok[static_cast<size_t>(k)] =
            velmora::DealtBoard(first + k, palette, board, errors[static_cast<size_t>(k)]);
        if (ok[static_cast<size_t>(k)])
          reports[static_cast<size_t>(k)] = velmora::ReportBoard(first + k, board, optimal);
      }
    });
  }
  for (auto& t : pool) t.join();
  std::cout << velmora::kLevelTableHeader << "\n";
  int status = 0;
  for (int k = 0; k < count; ++k) {
    if (!ok[static_cast<size_t>(k)]) {
      std::cerr << "velmora-solve: level " << first + k << ": " << errors[static_cast<size_t>(k)] << "\n";
      status = 1;
      continue;
    }
    std::cout << velmora::CsvLine(reports[static_cast<size_t>(k)]) << "\n";
  }
  return status;
}
