// Whole-text number reading: the same answers from std::from_chars and from the fallback the browser
// toolchain uses, so a script reads the same in both builds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/NumberText.h"

namespace {

struct Case {
  const char* text;
  bool accepted;
  double value;
};

TEST(NumberText, ReadsWhatFromCharsReadsAndNothingMore) {
  const Case cases[] = {
      {"0", true, 0},
      {"1.5", true, 1.5},
      {"-2.25", true, -2.25},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"1e3", true, 1000},
      {"2E-2", true, 0.02},
      {"-0", true, -0.0},
      {"", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"0x10", false, 0},
      {"1e", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"1.5x", false, 0},
      {"1e400", false, 0},
      {"--1", false, 0},
      {"1,5", false, 0},
      {"\xc2\xa0"
       "1",
       false, 0},
  };
  for (const Case& c : cases) {
    double out = 123;
    EXPECT_EQ(engine::ParseWholeDouble(c.text, out), c.accepted) << "'" << c.text << "'";
    if (c.accepted) {
      EXPECT_EQ(out, c.value) << "'" << c.text << "'";
    }
  }
  // Infinity and NaN read as from_chars reads them; the callers refuse what is not finite.
  double out = 0;
  ASSERT_TRUE(engine::ParseWholeDouble("inf", out));
  EXPECT_TRUE(std::isinf(out));
  ASSERT_TRUE(engine::ParseWholeDouble("nan", out));
  EXPECT_TRUE(std::isnan(out));
}

}  // namespace
