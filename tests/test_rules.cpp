// The board rules on their own: the deal's generator against the engine's, and the deal as a pure
// function (any thread, no scene, the engine's shared generator untouched).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/ColorGenerator.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "rules/Cell.h"
#include "rules/Deal.h"
#include "rules/Random.h"
#include "scene/LevelBoards.h"

using namespace velmora;

namespace {

// A level dealt anywhere must be the board the game lays out, so the two generators draw alike.
TEST(RulesDeal, TheGeneratorDrawsWhatTheEnginesDraws) {
  const uint64_t seeds[] = {0, 1, 42, 1002, 1501, 0xFFFFFFFFu, 0x123456789ABCull};
  const int bounds[][2] = {{0, 1}, {0, 2}, {0, 7}, {0, 95}, {0, 1 << 30}, {-5, 5}, {3, 3}};
  for (uint64_t seed : seeds) {
    rules::Pcg32 ours(seed);
    engine::RandomGenerator engines(seed);
    for (int round = 0; round < 50; ++round) {
      for (const auto& b : bounds) {
        ASSERT_EQ(ours.Range(b[0], b[1]), engines.Range(b[0], b[1])) << seed << " " << b[0] << ".." << b[1];
      }
      ASSERT_EQ(ours.Next(), engines.NextUInt()) << seed;
    }
  }
}

// The deal's mixing draws with the range worked out once: draw for draw what Range draws, also for a
// bound just over a third of 2^32 (about a third of the draws rejected) and the largest bounds.
TEST(RulesDeal, ARangeWorkedOutOnceDrawsWhatRangeDraws) {
  const int bounds[] = {1, 2, 3, 7, 29, 95, 150, 1 << 20, (1 << 30) + 1, 1431655766, 0x7FFFFFFF};
  for (uint64_t seed : {0ull, 7ull, 1501ull, 0x123456789ABCull}) {
    for (int bound : bounds) {
      rules::Pcg32 plain(seed);
      rules::Pcg32 once(seed);
      const rules::RangeOf range(bound);
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(range.Draw(once), plain.Range(0, bound))
            << "seed " << seed << " bound " << bound << " draw " << i;
      }
      EXPECT_EQ(once.Draws(), plain.Draws());
    }
  }
}

TEST(RulesDeal, DealingOnThreadsIsTheSameAndTouchesNothingShared) {
  std::vector<int> palette;
  std::string error;
  ASSERT_TRUE(PaletteForDeal(palette, error)) << error;
  std::vector<rules::Board> once(500);
  for (int level = 1; level <= 500; ++level) {
    ASSERT_TRUE(DealtBoard(level, palette, once[static_cast<size_t>(level - 1)], error)) << level << error;
  }
  engine::Random::InitState(7);
  const engine::RandomGenerator sharedBefore = engine::Random::Shared();
  std::vector<rules::Board> threaded(500);
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) {
    pool.emplace_back([&, t] {
      std::string why;
      for (int level = 1 + t; level <= 500; level += 4)
        DealtBoard(level, palette, threaded[static_cast<size_t>(level - 1)], why);
    });
  }
  for (auto& t : pool) t.join();
  for (int level = 1; level <= 500; ++level)
    EXPECT_EQ(threaded[static_cast<size_t>(level - 1)], once[static_cast<size_t>(level - 1)]) << level;
  engine::RandomGenerator sharedAfter = engine::Random::Shared();
  engine::RandomGenerator expected = sharedBefore;
  EXPECT_EQ(sharedAfter.NextUInt(), expected.NextUInt()) << "the shared generator moved";
  EXPECT_EQ(engine::SceneManager::Current(), nullptr);
  EXPECT_EQ(ColorGenerator::colorGenerator(), nullptr);
}

TEST(RulesDeal, RefusesWhatCannotBeMixedAndNamesWhy) {
  rules::Dealt dealt;
  std::string error;
  EXPECT_FALSE(rules::DealColors(9, {0, 1, 2}, 4, 4, dealt, &error));
  EXPECT_EQ(error, "level 9 needs 4 colours but the palette holds 3");
  EXPECT_FALSE(rules::DealColors(9, {0, 1, 2}, 1, 4, dealt, &error));
  EXPECT_NE(error.find("at least 2 colours"), std::string::npos);
  EXPECT_FALSE(rules::DealColors(9, {0, 1, 2}, 2, 1, dealt, &error));

  // Every filled cell mixed: none starts complete, and each colour fills exactly one cell's worth.
  ASSERT_TRUE(rules::DealColors(77, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 6, 4, dealt, &error));
  ASSERT_EQ(dealt.slots.size(), 24u);
  for (size_t cell = 0; cell < 6; ++cell) {
    bool mixed = false;
    for (size_t k = 1; k < 4; ++k) mixed = mixed || dealt.slots[cell * 4 + k] != dealt.slots[cell * 4];
    EXPECT_TRUE(mixed) << cell;
  }
  for (int colour : dealt.picked) EXPECT_EQ(std::count(dealt.slots.begin(), dealt.slots.end(), colour), 4);
  EXPECT_GT(dealt.mixingDraws, 0u);
  // A level's board stays within what the rules hold.
  rules::Board board;
  EXPECT_FALSE(rules::DealBoard(3, {0, 1, 2, 3}, {5, 1, 7, false}, board, &error));
  EXPECT_NE(error.find("slots"), std::string::npos);
}

}  // namespace

namespace {

// The packed cell's facts against a plain reading of the same cell, over every cell of up to 6 slots in
// 3 colours (the lowest, a middle and the highest id) with every covered count.
TEST(RulesCell, FactsAgreeWithAPlainReading) {
  int cells = 0;
  const int ids3[] = {1, 8, 15};
  for (int slots = 1; slots <= rules::kMaxSlots; ++slots) {
    for (int n = 0; n <= slots; ++n) {
      int combos = 1;
      for (int i = 0; i < n; ++i) combos *= 3;
      for (int code = 0; code < combos; ++code) {
        std::vector<int> ids;
        for (int i = 0, c = code; i < n; ++i, c /= 3) ids.push_back(ids3[c % 3]);
        for (int covered = 0; covered <= n; ++covered) {
          const rules::Cell w = rules::Pack(ids, covered);
          int run = 0;
          for (int i = n - 1; i >= covered && ids[static_cast<size_t>(i)] == ids.back(); --i) ++run;
          const bool uniform = std::all_of(ids.begin(), ids.end(), [&](int c) { return c == ids.front(); });
          SCOPED_TRACE(::testing::PrintToString(ids) + " covered " + std::to_string(covered));
          EXPECT_EQ(rules::RunOf(w), run);
          EXPECT_EQ(rules::Uniform(w), uniform);
          EXPECT_EQ(rules::FullOfOne(w, slots), n == slots && uniform);
          EXPECT_EQ(rules::Top(w), n == 0 ? 0 : ids.back());
          const rules::Facts facts = rules::FactsOf(w, slots);
          EXPECT_EQ(facts.count, n);
          EXPECT_EQ(facts.top, rules::Top(w));
          EXPECT_EQ(facts.run, run);
          EXPECT_EQ(facts.uniform, uniform);
          EXPECT_EQ(facts.frozen, n == slots && uniform);
          ++cells;
        }
      }
    }
  }
  EXPECT_GT(cells, 500);
}

}  // namespace
