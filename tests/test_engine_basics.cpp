/*
 * Pins down the behaviour of the engine's basic parts: colours, maths, rotations, random numbers,
 * curves, JSON reading, callbacks and the log. Many tests run a table of inputs with expected
 * results through one loop, printing the input on failure. Where a call may fail, the output is
 * first given a marker value, which must still be there afterwards. Most state is local to a test,
 * but the log's sinks and the static Random are shared by the whole process, so log tests go
 * through a fixture that takes their sinks out again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/AnimationCurve.h"
#include "engine/Function.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Math.h"
#include "engine/Random.h"

using namespace engine;

namespace {

// Circular distance in degrees, for angles near the +-180 seam.
float AngleGap(float a, float b) {
  // fmod brings the difference under a full turn, and past 180 the other way round is shorter: 170
  // and -170 differ by 340, which gives 20.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

}  // namespace

// ---------------------------------------------------------------- Color

TEST(ColorTest, EqualityUsesSumOfSquaredDifferences) {
  const Color base(0.25f, 0.5f, 0.75f, 1.0f);
  struct Case {
    Color other;
    bool same;
  };
  // The limit on the sum lies near 1e-10. Four differences of 0.6e-5 add up to 1.44e-10 and count
  // as another colour; four of 0.4e-5 add up to 6.4e-11 and do not.
  const Case cases[] = {
      {base, true},
      {Color(0.25f + 0.9e-5f, 0.5f, 0.75f, 1.0f), true},   // 8.1e-11
      {Color(0.25f + 1.1e-5f, 0.5f, 0.75f, 1.0f), false},  // 1.21e-10
      {Color(0.25f, 0.5f, 0.75f, 1.0f - 1.1e-5f), false},  // alpha counts too
      // Each component alone would pass; together they exceed the threshold.
      {Color(0.25f + 0.6e-5f, 0.5f + 0.6e-5f, 0.75f + 0.6e-5f, 1.0f - 0.6e-5f), false},
      {Color(0.25f + 0.4e-5f, 0.5f + 0.4e-5f, 0.75f + 0.4e-5f, 1.0f - 0.4e-5f), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base == c.other, c.same)
        << c.other.r << " " << c.other.g << " " << c.other.b << " " << c.other.a;
    // Both operators are asked, so a change to one cannot leave them disagreeing.
    EXPECT_EQ(base != c.other, !c.same);
  }
  EXPECT_NE(Color::Clear(), Color(0, 0, 0, 1));
}

TEST(ColorTest, FromHex) {
  bool ok = false;
  // Six digits give an alpha of 1, while eight take it from the last pair: 0x80 is 128, so
  // 128/255. Upper and lower case digits both count.
  EXPECT_EQ(Color::FromHex("#FF8000", &ok), Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Color::FromHex("#00ff0080", &ok), Color(0.0f, 1.0f, 0.0f, 128 / 255.0f));
  EXPECT_TRUE(ok);
  // In turn: no leading mark, too few digits, seven digits, a letter that is no hex digit, nothing
  // at all, and the mark alone.
  for (const char* bad : {"FF8000", "#FF80", "#FF80001", "#GG0000", "", "#"}) {
    // Set to true first, so the check below proves that a failure writes false rather than leaving
    // the flag as it was.
    ok = true;
    EXPECT_EQ(Color::FromHex(bad, &ok), Color::Clear()) << bad;
    EXPECT_FALSE(ok) << bad;
  }
  EXPECT_EQ(Color(0.5f, 1, 1, 1) * Color(1, 0.5f, 1, 0.5f), Color(0.5f, 0.5f, 1, 0.5f));
}

// ---------------------------------------------------------------- Mathf / vectors

TEST(MathfTest, ScalarHelpers) {
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
  // Lerp holds its fraction within 0 to 1: unheld, 1.5 would give 5.
  EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
  EXPECT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
  EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  // A range of no width answers 0 instead of dividing by zero.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
  EXPECT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
  // Negative input wraps up into the range, where fmod would leave -0.5.
  EXPECT_EQ(Mathf::Repeat(-0.5f, 3), 2.5f);
  // Zero counts as positive, so Sign does not return 0 here.
  EXPECT_EQ(Mathf::Sign(0), 1);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_EQ(Mathf::CeilToInt(1.1f), 2);
  EXPECT_EQ(Mathf::FloorToInt(-1.1f), -2);
  // Halves go to the even neighbour: 2.5 down to 2 but 3.5 up to 4. Rounding halves away from zero
  // would fail the first and third pairs.
  const std::pair<float, int> rounding[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.51f, 3}, {-0.4f, 0}};
  for (auto [in, out] : rounding) EXPECT_EQ(Mathf::RoundToInt(in), out) << in;
}

TEST(VectorTest, ArithmeticAndLerp) {
  const Vector3 a(1, 2, 3), b(3, 6, 11);
  EXPECT_EQ(a + b, Vector3(4, 8, 14));
  EXPECT_EQ(b - a, Vector3(2, 4, 8));
  EXPECT_EQ(-a * 2, Vector3(-2, -4, -6));
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(2, 4, 7));
  // Lerp stops at either end, while LerpUnclamped goes on: a plus twice the difference (2, 4, 8)
  // is (5, 10, 19).
  EXPECT_EQ(Vector3::Lerp(a, b, 2), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2), Vector3(5, 10, 19));
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(3, 12, 33));
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(0, 0), Vector3(3, 4)), 5);
  EXPECT_FLOAT_EQ(Vector2::Distance(Vector2(1, 1), Vector2(4, 5)), 5);
  // 3/5 and 4/5 have no exact float form, hence the approximate comparison.
  EXPECT_TRUE(Vector3::Approximately(Vector3(0, 3, 4).Normalized(), Vector3(0, 0.6f, 0.8f)));
  EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
  EXPECT_EQ(b.XY(), Vector2(3, 6));
}

// ---------------------------------------------------------------- Quaternion

TEST(QuaternionTest, EulerZRoundTrip) {
  // Angles come back in the half-open range above -180 up to and including 180, so each turn has
  // one reading: 270 reads as -90, 540 as 180, and -180 as 180.
  const std::pair<float, float> cases[] = {{0, 0},           {45, 45},           {90, 90},   {-90, -90},
                                           {179.5f, 179.5f}, {-179.5f, -179.5f}, {180, 180}, {-180, 180},
                                           {270, -90},       {540, 180},         {360, 0}};
  for (auto [in, expected] : cases) {
    const float z = Quaternion::Euler(0, 0, in).EulerZ();
    EXPECT_NEAR(z, expected, 1e-3f) << in;  // +180, never -180
    EXPECT_GT(z, -180.0f) << in;
    EXPECT_LE(z, 180.0f) << in;
    EXPECT_EQ(Quaternion::AngleZ(in), Quaternion::Euler(0, 0, in)) << in;
  }
  // The z part survives tilts about x and y.
  EXPECT_NEAR(Quaternion::Euler(30, 20, 50).EulerZ(), 50, 1e-3f);
}

TEST(QuaternionTest, RotatesVectorsZThenXThenY) {
  EXPECT_TRUE(Vector3::Approximately(Quaternion::AngleZ(90) * Vector3(1, 0, 0), Vector3(0, 1, 0)));
  EXPECT_TRUE(Vector3::Approximately(Quaternion::Euler(0, 90, 0) * Vector3(0, 0, 1), Vector3(1, 0, 0)));
  // z first takes x to y, then x takes y to z; the other order would give y.
  EXPECT_TRUE(Vector3::Approximately(Quaternion::Euler(90, 0, 90) * Vector3(1, 0, 0), Vector3(0, 0, 1)));

  const Quaternion q = Quaternion::Euler(10, 20, 30);
  // Turns about the same axis add up when multiplied, 30 and 60 making 90.
  EXPECT_EQ(Quaternion::AngleZ(30) * Quaternion::AngleZ(60), Quaternion::AngleZ(90));
  EXPECT_EQ(q * q.Inverse(), Quaternion::Identity());
  const Vector3 v(1, 2, 3);
  // Turning and then turning back has to restore the vector, which checks Inverse and the rotation
  // of vectors together.
  EXPECT_TRUE(Vector3::Approximately(q.Inverse() * (q * v), v));
  EXPECT_NEAR(Quaternion::Angle(Quaternion::AngleZ(10), Quaternion::AngleZ(40)), 30, 1e-2f);
  // Exactly zero is asked for, although the arccosine is steep near 1: a dot product only 6e-8
  // short of 1 would already read as about 0.04 degrees.
  EXPECT_EQ(Quaternion::Angle(q, q), 0);
}

TEST(QuaternionTest, EqualityToleratesOnlyTinyDifferences) {
  // The dot product of two such turns is the cosine of half the angle between them. It falls short
  // of 1 by about 4e-9 for 0.01 degrees, less than a float can show, and by about 4e-5 for one
  // degree.
  EXPECT_EQ(Quaternion::AngleZ(0), Quaternion::AngleZ(0.01f));
  EXPECT_NE(Quaternion::AngleZ(0), Quaternion::AngleZ(1));
}

TEST(QuaternionTest, LerpTakesShorterWayAndClamps) {
  // 170 to -170 is 20 degrees through 180; the long way would pass through 0.
  const Quaternion a = Quaternion::AngleZ(170), b = Quaternion::AngleZ(-170);
  // Makes sure the case is the hard one. The half angles are 85 and -85, so the dot product is cos
  // 170, about -0.98. A quaternion and its negative are the same rotation, and mixing these two
  // without flipping one would go the long way.
  EXPECT_LT(Quaternion::Dot(a, b), 0);
  // The middle sits on the seam, where rounding may read it as just above -180, so the gap is
  // measured around the circle.
  EXPECT_LT(AngleGap(Quaternion::Lerp(a, b, 0.5f).EulerZ(), 180), 1e-3f);
  // A quarter of the 20 degrees past 170 is 175. The wider tolerance leaves room for a blend whose
  // steps are not quite even in angle.
  EXPECT_LT(AngleGap(Quaternion::Lerp(a, b, 0.25f).EulerZ(), 175), 0.1f);

  const Quaternion from = Quaternion::AngleZ(0), to = Quaternion::AngleZ(90);
  EXPECT_EQ(Quaternion::Lerp(from, to, -1), from);
  EXPECT_EQ(Quaternion::Lerp(from, to, 2), to);
  // Asks only that the turn goes on past 90, not where it ends, since that depends on how the
  // blend spaces its angles.
  EXPECT_GT(Quaternion::LerpUnclamped(from, to, 1.5f).EulerZ(), 95);
  const Quaternion mid = Quaternion::Lerp(from, to, 0.5f);
  // A plain average of these two would have a squared length of about 0.85, so this fails if the
  // result is not brought back to unit length.
  EXPECT_NEAR(Quaternion::Dot(mid, mid), 1, 1e-6f);
  EXPECT_NEAR(mid.EulerZ(), 45, 1e-3f);
}

// ---------------------------------------------------------------- Random

TEST(RandomTest, Pcg32MatchesReferenceOutput) {
  RandomGenerator rng;
  // The second argument picks the stream: the same seed on another stream gives another sequence.
  rng.Seed(42, 54);
  const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (uint32_t e : expected) EXPECT_EQ(rng.NextUInt(), e);

  // A seed alone must give the same first number as stream 54 above, which fixes the default
  // stream.
  RandomGenerator byDefaultStream(42);
  EXPECT_EQ(byDefaultStream.NextUInt(), 0xa15c02b7u);
}

// Skipping ahead lands where that many draws would, on any stream and across the powers of two.
TEST(RandomTest, AdvanceMatchesDrawingOneByOne) {
  // The counts cover no draws at all, both sides of a power of two (63 and 64), a single high bit
  // (4096) and numbers with many bits set. Other streams are included because the stream changes
  // the step from one state to the next.
  const struct {
    uint64_t seed, stream, draws;
  } cases[] = {{42, 54, 0},
               {42, 54, 1},
               {42, 54, 2},
               {7, 54, 63},
               {7, 54, 64},
               {301, 54, 1337},
               {0xffffffffu, 54, 4096},
               {12345, 1, 999},
               {9, 0xdeadbeefULL, 70001}};
  for (const auto& c : cases) {
    RandomGenerator drawn, skipped;
    drawn.Seed(c.seed, c.stream);
    skipped.Seed(c.seed, c.stream);
    for (uint64_t k = 0; k < c.draws; ++k) drawn.NextUInt();
    skipped.Advance(c.draws);
    // Three numbers are compared, so the two must go on alike and not just agree once by chance.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(skipped.NextUInt(), drawn.NextUInt()) << c.seed << " " << c.draws;
  }
}

TEST(RandomTest, SeededValuesArePinned) {
  // Boards are dealt from these; a change here changes every level.
  RandomGenerator rng(12345);
  const int expected[] = {9, 8, 5, 7, 9, 2, 1, 9};
  for (int e : expected) EXPECT_EQ(rng.Range(0, 10), e);

  // Seeding again starts the sequence over, whatever was drawn before.
  rng.Seed(12345);
  EXPECT_FLOAT_EQ(rng.Value(), 0.960953116f);
  EXPECT_FLOAT_EQ(rng.Value(), 0.807619989f);

  // A negative seed is taken as its unsigned 32-bit value, -7 becoming 4294967289. The static
  // Random and a generator of one's own must then draw alike.
  Random::InitState(-7);
  const int first = Random::Range(-3, 4);
  Random::InitState(-7);
  EXPECT_EQ(Random::Range(-3, 4), first);
  RandomGenerator same(static_cast<uint32_t>(-7));
  EXPECT_EQ(same.Range(-3, 4), first);
}

TEST(RandomTest, RangeBounds) {
  RandomGenerator rng(7);
  // An empty or reversed range gives its first bound back instead of failing.
  EXPECT_EQ(rng.Range(5, 5), 5);
  EXPECT_EQ(rng.Range(5, 2), 5);
  EXPECT_EQ(rng.Range(3.0f, 3.0f), 3.0f);

  // One flag for each value from -3 to 3, at index value plus 3. Whole numbers leave the upper
  // bound out, while the float range may reach it.
  bool seen[7] = {};
  for (int i = 0; i < 2000; ++i) {
    const int r = rng.Range(-3, 4);
    ASSERT_GE(r, -3);
    ASSERT_LT(r, 4);
    seen[r + 3] = true;
    const float f = rng.Range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
  }
  for (bool s : seen) EXPECT_TRUE(s);
  for (int i = 0; i < 100; ++i) {
    // The width here is 2^32 - 1, which does not fit in an int, so a plain signed subtraction
    // would overflow.
    const int wide = rng.Range(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
  }
}

TEST(RandomTest, RangeIsRoughlyUniform) {
  RandomGenerator rng(2024);
  const int buckets = 6, draws = 60000;
  int counts[buckets] = {};
  for (int i = 0; i < draws; ++i) ++counts[rng.Range(0, buckets)];
  // 10000 are expected in each bucket, give or take 500. One standard deviation is about 91, so an
  // even generator stays well inside, and the fixed seed makes every run the same.
  for (int c : counts) EXPECT_NEAR(c, draws / buckets, draws / buckets / 20);
}

// ---------------------------------------------------------------- AnimationCurve

TEST(AnimationCurveTest, EvaluateClampsAndInterpolates) {
  const AnimationCurve linear = AnimationCurve::Linear(1, 10, 3, 20);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Slope 4 out of the first key over a 2-second segment lifts the middle by 0.125 * 2 * 4.
  const AnimationCurve tangents({Keyframe{2, 0, 0, 0}, Keyframe{0, 0, 0, 4}});  // out of order on purpose
  struct Case {
    const AnimationCurve* curve;
    float t, expected;
  };
  // EaseInOut follows 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Times outside the
  // keys get the value of the nearest end, so -5 on the linear curve gives 10 and 99 gives 20.
  const Case cases[] = {
      {&linear, 1, 10},  {&linear, 2, 15},  {&linear, 2.5f, 17.5f}, {&linear, 3, 20},
      {&linear, -5, 10}, {&linear, 99, 20}, {&ease, 0.5f, 0.5f},    {&ease, 0.25f, 0.15625f},
      {&ease, 1.5f, 1},  {&tangents, 1, 1}, {&tangents, 2, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << c.t;

  // The keys were given with the later one first, so the constructor sorts them.
  EXPECT_EQ(tangents.Keys().front().time, 0);
  // A curve without keys is 0 everywhere.
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_EQ(AnimationCurve::Constant(3).Evaluate(-1), 3);
  EXPECT_EQ(AnimationCurve::Constant(3).Evaluate(10), 3);
  // Two keys at one time would make a segment of no length; a single key is kept instead.
  EXPECT_EQ(AnimationCurve::Linear(1, 5, 1, 9).Keys().size(), 1u);
  // An infinite tangent turns the segment into a step that holds its first value until the next
  // key, where an ordinary blend would be nearly 2 by 0.99.
  const AnimationCurve step({Keyframe{0, 1, 0, INFINITY}, Keyframe{1, 2, 0, 0}});
  EXPECT_EQ(step.Evaluate(0.99f), 1);
}

TEST(AnimationCurveTest, FromJson) {
  struct Good {
    const char* text;
    float t, expected;
  };
  // A key is a time and a value, with two tangents or none. Tangents of 1 make the straight line
  // that gives 0.3 at 0.3; left out they are flat, which gives the same 0.15625 as easeInOut. An
  // empty list of keys is valid.
  const Good good[] = {
      {R"({"linear":[0,0,2,1]})", 1, 0.5f},
      {R"({"easeInOut":[0,0,1,1]})", 0.25f, 0.15625f},
      {R"({"keys":[[0,0,1,1],[1,1,1,1]]})", 0.3f, 0.3f},
      {R"({"keys":[[0,0],[1,1]]})", 0.25f, 0.15625f},
      {R"({"keys":[]})", 5, 0},
  };
  for (const Good& g : good) {
    AnimationCurve curve;
    std::string error;
    ASSERT_TRUE(AnimationCurve::FromJson(Json::parse(g.text), curve, error)) << g.text << ": " << error;
    EXPECT_NEAR(curve.Evaluate(g.t), g.expected, 1e-5f) << g.text;
  }

  struct Bad {
    const char* text;
    const char* message;
  };
  // Stricter than the constructor: keys out of order are refused, not sorted, and so are two keys
  // at one time. A key of three numbers, a boolean in place of a number, a line that ends before
  // it starts, and two forms at once are errors too.
  const Bad bad[] = {
      {R"({"keys":[[1,0],[0,1]]})", "sorted by time"},
      {R"({"keys":[[0,0],[0,1]]})", "sorted by time"},
      {R"({"keys":[[0,0,1]]})", "entry 0"},
      {R"({"keys":[[0,"x"]]})", "entry 0"},
      {R"({"keys":5})", "'keys'"},
      {R"({"linear":[0,0,1]})", "'linear'"},
      {R"({"easeInOut":[0,0,1,true]})", "'easeInOut'"},
      {R"({"linear":[2,0,1,1]})", "'linear'"},
      {R"({})", "one of"},
      {R"({"linear":[0,0,1,1],"keys":[]})", "only one"},
      {R"([1,2])", "object"},
  };
  for (const Bad& b : bad) {
    // Starts as a constant 7, so reading 7 afterwards shows that the failed call wrote nothing.
    AnimationCurve curve = AnimationCurve::Constant(7);
    std::string error;
    EXPECT_FALSE(AnimationCurve::FromJson(Json::parse(b.text), curve, error)) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.text << ": " << error;
    EXPECT_EQ(curve.Evaluate(0), 7) << b.text;  // untouched
  }
}

// ---------------------------------------------------------------- Json

TEST(JsonTest, CompactKeepsMemberOrder) {
  Json record;
  record["purchasedRacesIndexes"] = Json::array({0, 3});
  record["money"] = 120;
  record["avatar"] = "b";
  // Members come out in the order they were added; sorted by name, avatar would be first.
  EXPECT_EQ(ToCompactJson(record), R"({"purchasedRacesIndexes":[0,3],"money":120,"avatar":"b"})");

  Json parsed;
  std::string error;
  ASSERT_TRUE(ParseJson(R"( { "z" : 1, "a" : [ true, null ] } )", parsed, error)) << error;
  EXPECT_EQ(ToCompactJson(parsed), R"({"z":1,"a":[true,null]})");
  // The lone 0xff is not valid UTF-8, and the JSON library's strict dump throws on it. Only the
  // start is compared, leaving open what stands in for the bad byte.
  EXPECT_EQ(ToCompactJson(Json(std::string("bad \xff byte"))).substr(0, 5), "\"bad ");  // no throw
}

TEST(JsonTest, LargeObjectsKeepTheirOrderAndARepeatedKeyTakesTheLaterValueInItsPlace) {
  // Small and large objects take different paths to find a repeated key.
  for (int members : {3, 40, 5000}) {
    SCOPED_TRACE(members);
    std::string text = "{";
    // The keys count down, so their order in the text is not their sorted order. With 3 members
    // they are k3, k2, k1.
    for (int i = 0; i < members; ++i)
      text += "\"k" + std::to_string(members - i) + "\":" + std::to_string(i) + ",";
    // Repeats the last key and then the first, so both ends are replaced. With 3 members the size
    // must stay 3, with k3 still in front holding the object and k1 still at the back holding
    // "again".
    text += "\"k1\":\"again\",\"k" + std::to_string(members) + "\":{\"deep\":[1]}}";
    Json parsed;
    std::string error;
    ASSERT_TRUE(ParseJson(text, parsed, error)) << error;
    ASSERT_EQ(parsed.size(), static_cast<size_t>(members));
    EXPECT_EQ(parsed.begin().key(), "k" + std::to_string(members));
    EXPECT_EQ(*parsed.begin(), Json::parse(R"({"deep":[1]})"));
    EXPECT_EQ(std::prev(parsed.end()).key(), "k1");
    EXPECT_EQ(parsed["k1"], "again");
    EXPECT_EQ(parsed, Json::parse(text)) << "as the library reads it";
  }
}

TEST(JsonTest, ParseErrorsSayWhere) {
  // Unclosed brackets, a missing value, an empty text, text after a complete value, and a missing
  // colon.
  for (const char* text : {"{", "[1,2", R"({"a":})", "", "{} x", R"({"a" 1})"}) {
    Json out = Json::array({42});
    std::string error;
    EXPECT_FALSE(ParseJson(text, out, error)) << text;
    EXPECT_NE(error.find("parse error at byte"), std::string::npos) << text << ": " << error;
    EXPECT_EQ(out, Json::array({42})) << text;
  }
  Json out;
  std::string error;
  // The error is on the second line of the text, so the message has to count lines as well as
  // bytes.
  ParseJson("{\n  \"a\": tru }", out, error);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(JsonTest, NestingDeeperThanTheLimitIsInvalidWhereverItIs) {
  // Puts the opening text in front depth times and the closing text behind as often; an empty
  // closing text leaves every level open.
  auto nest = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {nest(kMaxJsonDepth, "[", "1", "]"), true},
      {nest(kMaxJsonDepth + 1, "[", "1", "]"), false},
      {nest(kMaxJsonDepth, R"({"a":)", "1", "}"), true},
      {nest(kMaxJsonDepth + 1, R"({"a":)", "1", "}"), false},
      {nest(15000, "[", "", "]"), false},
      {R"({"list":)" + nest(15000, "[", "", "]") + "}", false},
      {nest(15000, "[", "", ""), false},  // unclosed as well
      // Brackets inside strings, also after an escaped quote, are text.
      {nest(kMaxJsonDepth - 1, "[", "\"" + std::string(500, '[') + "\\\"{\"", "]"), true},
      // Depth is nesting, not the count of brackets: siblings at the limit are fine.
      {"[" + nest(kMaxJsonDepth - 1, "[", "", "]") + "," + nest(kMaxJsonDepth - 1, "[", "", "]") + "]", true},
  };
  for (const Case& c : cases) {
    // Cut short because some of these texts hold thousands of brackets.
    SCOPED_TRACE(c.text.substr(0, 40));
    Json out = Json::array({42});
    std::string error;
    EXPECT_EQ(ParseJson(c.text, out, error), c.valid) << error;
    if (c.valid) continue;
    EXPECT_EQ(out, Json::array({42}));
    EXPECT_NE(error.find("parse error at byte"), std::string::npos) << error;
  }
  // The limit is the caller's to choose.
  Json out;
  std::string error;
  // With a limit of 1 the second bracket is the one too many, and the message names its place
  // counted from 1, hence byte 2.
  EXPECT_FALSE(ParseJson("[[1]]", out, error, 1));
  EXPECT_EQ(error, "parse error at byte 2: nesting deeper than 1 levels");
  EXPECT_TRUE(ParseJson("[1]", out, error, 1)) << error;
}

TEST(JsonTest, LoadJsonFileNamesTheFile) {
  Json out;
  std::string error;
  EXPECT_FALSE(LoadJsonFile("/nonexistent/palette.json", out, error));
  // Only the beginning is compared, because the reason after it is left open.
  EXPECT_EQ(error.rfind("/nonexistent/palette.json: cannot open it: ", 0), 0u) << error;

  // The process id keeps test runs going on at the same time from writing each other's file.
  const std::string path = testing::TempDir() + "engine_basics_bad_" + std::to_string(getpid()) + ".json";
  // The comma before the closing bracket is the error. The stream is a temporary, so the file is
  // complete before it is loaded on the next line.
  std::ofstream(path) << R"({"a": [1, 2,]})";
  EXPECT_FALSE(LoadJsonFile(path, out, error));
  EXPECT_EQ(error.rfind(path + ": parse error at byte", 0), 0u) << error;

  std::ofstream(path) << R"({"a": [1, 2]})";
  ASSERT_TRUE(LoadJsonFile(path, out, error)) << error;
  EXPECT_EQ(ToCompactJson(out), R"({"a":[1,2]})");
  std::remove(path.c_str());
}

TEST(JsonTest, ReadFieldReportsFieldAndKind) {
  const Json obj = Json::parse(
      R"({"f": 1.5, "i": 3, "whole": 4.0, "half": 2.5, "big": 3000000000, "b": true, "s": "x",
          "list": [1, 2.5], "mixed": [1, "two"], "obj": {"k": 1}})");
  const std::string where = "offers.json offer 2";
  std::string error;

  float f = -1;
  EXPECT_TRUE(ReadField(obj, "f", f, error, where) && f == 1.5f);
  // Number kinds mix where nothing is lost: a whole number reads as a float, and 4.0 reads as an
  // int. 2.5 and 3000000000, which is above the largest int, are refused further down.
  EXPECT_TRUE(ReadField(obj, "i", f, error, where) && f == 3.0f);
  int i = -1;
  EXPECT_TRUE(ReadField(obj, "i", i, error, where) && i == 3);
  EXPECT_TRUE(ReadField(obj, "whole", i, error, where) && i == 4);
  bool b = false;
  EXPECT_TRUE(ReadField(obj, "b", b, error, where) && b);
  std::string s;
  EXPECT_TRUE(ReadField(obj, "s", s, error, where) && s == "x");
  std::vector<float> list;
  EXPECT_TRUE(ReadField(obj, "list", list, error, where) && list == std::vector<float>({1, 2.5f}));
  // A Json output takes the member as it is, whatever its kind.
  Json any;
  EXPECT_TRUE(ReadField(obj, "obj", any, error, where) && any["k"] == 1);

  // Each failure leaves the output alone and names the field.
  i = 77;
  f = 77;
  s = "keep";
  b = false;
  list = {9};
  Vector3 point{7, 7, 7};
  struct Bad {
    // The calls capture the outputs by reference and run only in the loop below, so all of them
    // work on the marker values set above.
    std::function<bool()> read;
    const char* message;
  };
  // Entries of a list are counted from 0, so "two" is entry 1. The range readers also print the
  // refused value, which a plain kind error does not.
  const Bad bad[] = {
      {[&] { return ReadField(obj, "missing", f, error, where); }, "field 'missing' is missing"},
      {[&] { return ReadField(obj, "s", f, error, where); }, "field 's' must be a number"},
      {[&] { return ReadField(obj, "half", i, error, where); }, "field 'half' must be an integer"},
      {[&] { return ReadField(obj, "big", i, error, where); }, "field 'big' must be an integer"},
      {[&] { return ReadField(obj, "f", b, error, where); }, "field 'f' must be true or false"},
      {[&] { return ReadField(obj, "i", s, error, where); }, "field 'i' must be a string"},
      {[&] { return ReadField(obj, "f", list, error, where); }, "field 'f' must be an array of numbers"},
      {[&] { return ReadField(obj, "mixed", list, error, where); }, "field 'mixed' entry 1 must be a number"},
      {[&] { return ReadField(obj, "nope", any, error, where); }, "field 'nope' is missing"},
      {[&] { return ReadField(Json::array(), "f", f, error, where); },
       "expected an object holding field 'f'"},
      // The data-file readers every loader shares: the field and the allowed range or form.
      {[&] { return ReadField(obj, "i", i, 4, 1000, error, where); },
       "field 'i' must be from 4 to 1000 (it is 3)"},
      {[&] { return ReadField(obj, "big", f, 0.0f, 1e9f, error, where); },
       "field 'big' must be from 0 to 1000000000 (it is 3000000000)"},
      {[&] { return ReadNonEmpty(Json::parse(R"({"n": ""})"), "n", s, "name a sprite", error, where); },
       "field 'n' must name a sprite"},
      {[&] { return ReadArray(obj, "obj", any, ArrayOf::AnyNumber, error, where); },
       "field 'obj' must be an array"},
      {[&] { return ReadArray(Json::parse(R"({"l": []})"), "l", any, ArrayOf::AtLeastOne, error, where); },
       "field 'l' must be a non-empty array"},
      {[&] { return ExpectObject(Json::array(), error, where + ": offers[2]"); },
       "offers[2] must be an object"},
      {[&] { return ReadField(obj, "list", point, error, where); },
       "field 'list' must be an array of 3 numbers"},
  };
  for (const Bad& c : bad) {
    error.clear();
    EXPECT_FALSE(c.read()) << c.message;
    // The whole message is compared, with the caller's place in front. ExpectObject gets a longer
    // place, and its message still splits the same way: where, a colon, then "offers[2] must be an
    // object".
    EXPECT_EQ(error, where + ": " + c.message);
  }
  // Checked once after all the failures, since a single write by one of them would still show
  // here.
  EXPECT_EQ(i, 77);
  EXPECT_EQ(f, 77);
  EXPECT_EQ(s, "keep");
  EXPECT_FALSE(b);
  EXPECT_EQ(list, std::vector<float>({9}));
  EXPECT_EQ(point.x, 7);
}

TEST(JsonTest, LoadDataFileWantsAnObjectAtTheTop) {
  const std::string path = testing::TempDir() + "engine_basics_data_" + std::to_string(getpid()) + ".json";
  // The member "kept" marks the output, so a refused file can be seen to leave it alone.
  Json out = Json::object({{"kept", 1}});
  std::string error;
  std::ofstream(path) << "[1, 2]";
  // The text is valid JSON, so the refusal comes from the demand for an object and not from the
  // parser.
  EXPECT_FALSE(LoadDataFile(path, out, error));
  EXPECT_EQ(error, path + ": the top level must be an object");
  EXPECT_EQ(out["kept"], 1);
  EXPECT_FALSE(LoadDataFile("/nonexistent/shop.json", out, error));
  EXPECT_EQ(error.rfind("/nonexistent/shop.json: cannot open it: ", 0), 0u) << error;
  std::ofstream(path) << R"({"a": 1})";
  ASSERT_TRUE(LoadDataFile(path, out, error)) << error;
  EXPECT_EQ(out["a"], 1);
  std::remove(path.c_str());
}

// ---------------------------------------------------------------- Callbacks

TEST(OnceCallbackTest, RunsAtMostOnceEvenFromInsideItselfAndMovesItsOneRun) {
  int runs = 0;
  // Filled in only after the move below, because the callback has to call the object it runs from,
  // and that one does not exist yet.
  OnceCallback<int>* running = nullptr;
  OnceCallback<int> once = [&](int n) {
    // Each call passes an amount of its own, so the sum tells which got through: 100 for the one
    // from inside, 1000 for the moved-from one. A total of 1 leaves only the first call of moved.
    runs += n;
    (*running)(100);  // already empty while it runs
  };
  OnceCallback<int> moved = std::move(once);
  EXPECT_FALSE(once);
  once(1000);  // the moved-from one has nothing to run
  ASSERT_TRUE(moved);
  running = &moved;
  moved(1);
  moved(1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(moved);
  OnceCallback<> none = nullptr;
  none();  // an empty callback is a no-op
  EXPECT_FALSE(none);
}

// Small captures live inside the callable, large ones on the heap: copies and moves must behave the same
// for both, and a copy must not share the captured state.
TEST(FunctionTest, CopiesAndMovesKeepTheirOwnStateInlineOrOnTheHeap) {
  // Padding that makes a capture too large to be kept inline.
  struct Big {
    long pad[8] = {};
  };
  // Runs the same steps on either kind of callable. make gets the outside count and returns a
  // callable with a private running sum, so every returned number shows whose sum was used.
  auto check = [](auto make) {
    int calls = 0;
    Function<int(int)> f = make(calls);
    EXPECT_EQ(f(1), 1);
    Function<int(int)> copy = f;
    EXPECT_EQ(copy(1), 2);  // its own counter, copied at 1
    EXPECT_EQ(f(1), 2);
    // The sum goes along with the move: f stood at 2, so the next step gives 3.
    Function<int(int)> moved = std::move(f);
    EXPECT_FALSE(f);     // the source is empty after a move
    EXPECT_EQ(f(5), 0);  // an empty one returns a default value
    EXPECT_EQ(moved(1), 3);
    // Assigning replaces the copy's own sum of 2 with the 3 held by moved, so its next call gives
    // 4 while moved is unaffected.
    copy = moved;
    EXPECT_EQ(copy(1), 4);
    moved = nullptr;
    EXPECT_FALSE(moved);
    // Five calls had a callable behind them; f(5) on the emptied f did not count.
    EXPECT_EQ(calls, 5);  // every call reached the shared outside count
  };
  check([](int& calls) {
    return [&calls, n = 0](int step) mutable {
      ++calls;
      return n += step;
    };
  });
  // The padding is all zeros, so reading it uses the large capture without changing the sums, and
  // the same expected numbers hold.
  check([](int& calls) {
    return [&calls, n = 0, big = Big{}](int step) mutable {
      ++calls;
      return n += step + static_cast<int>(big.pad[0]);
    };
  });
}

TEST(FunctionTest, NullPointersAndEmptyWrappersMakeAnEmptyOne) {
  int (*none)(int) = nullptr;
  // A null pointer or an empty std::function must not be wrapped as if it were callable, or the
  // test for emptiness would say yes and the call would then fail.
  EXPECT_FALSE(Function<int(int)>(none));
  EXPECT_FALSE(Function<void()>(std::function<void()>()));
  EXPECT_TRUE(Function<void()>(std::function<void()>([] {})));
  Function<void()> fromLambda = [] {};
  EXPECT_TRUE(fromLambda);
  Function<void()> empty;
  // Differs from std::function, which throws when called empty.
  empty();  // does nothing
  EXPECT_FALSE(empty);
}

// ---------------------------------------------------------------- Log

namespace {

// Records which sink saw which line, in one shared order.
class TaggingSink : public ILogSink {
 public:
  // The list is held by reference and shared between sinks, so it has to outlive them.
  TaggingSink(std::string tag, std::vector<std::string>& seen) : tag(std::move(tag)), seen(seen) {}
  void Write(LogLevel level, const std::string& text) override {
    seen.push_back(tag + ":" + LogLevelName(level) + ":" + text);
    // Called after the line is recorded, so a hook that removes this very sink does not lose the
    // line.
    if (onWrite) onWrite();
  }
  std::function<void()> onWrite;

 private:
  std::string tag;
  std::vector<std::string>& seen;
};

// Removes its sinks even when an assertion fails, so other tests start with none.
class LogTest : public testing::Test {
 protected:
  // Tests add their sinks through here so that TearDown knows them. The list may name a sink
  // twice, or one the test has already removed.
  void Install(ILogSink* sink) {
    Debug::AddSink(sink);
    installed.push_back(sink);
  }
  void TearDown() override {
    for (ILogSink* sink : installed) Debug::RemoveSink(sink);
  }
  std::vector<ILogSink*> installed;
};

}  // namespace

TEST_F(LogTest, SinksGetLinesInOrderAdded) {
  std::vector<std::string> seen;
  TaggingSink first("1", seen), second("2", seen);
  Install(&first);
  Install(&second);
  Install(&first);  // a second add is ignored
  Debug::Log("a");
  Debug::LogWarning("b");
  Debug::LogError("c");
  Debug::Write(LogLevel::Info, "d");
  EXPECT_EQ(seen, (std::vector<std::string>{"1:info:a", "2:info:a", "1:warning:b", "2:warning:b", "1:error:c",
                                            "2:error:c", "1:info:d", "2:info:d"}));
  // One removal is enough although the sink was added twice, which shows that the second add left
  // no extra entry.
  Debug::RemoveSink(&first);
  seen.clear();
  Debug::Log("e");
  EXPECT_EQ(seen, std::vector<std::string>{"2:info:e"});
}

TEST_F(LogTest, RemovingSinksDuringAWriteIsSafe) {
  std::vector<std::string> seen;
  TaggingSink first("1", seen), second("2", seen), third("3", seen);
  Install(&first);
  Install(&second);
  Install(&third);
  // The first sink takes itself and the next one out mid-line; the third still gets the line.
  first.onWrite = [&] {
    Debug::RemoveSink(&first);
    Debug::RemoveSink(&second);
  };
  Debug::Log("x");
  Debug::Log("y");
  // The second sink is removed before its turn, so it misses even the line being written, and the
  // third is not skipped although the list shrank in front of it.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:info:x", "3:info:x", "3:info:y"}));

  // A sink added mid-line starts with the next line.
  TaggingSink late("4", seen);
  // The hook runs for both lines: during "z" it adds the new sink, and during "w" the repeated add
  // is ignored, so "w" reaches that sink once.
  third.onWrite = [&] { Install(&late); };
  seen.clear();
  Debug::Log("z");
  Debug::Log("w");
  EXPECT_EQ(seen, (std::vector<std::string>{"3:info:z", "3:info:w", "4:info:w"}));
}

TEST_F(LogTest, MemorySinkQueries) {
  MemoryLogSink memory;
  Install(&memory);
  Debug::LogError("palette.json: field 'colors' is missing");
  Debug::Log("level 3 loaded");
  Debug::Log("level 4 loaded");
  EXPECT_TRUE(memory.Contains(LogLevel::Error, "'colors' is missing"));
  // The level has to match as well as the text, so an error is not found among the warnings.
  EXPECT_FALSE(memory.Contains(LogLevel::Warning, "'colors' is missing"));
  EXPECT_EQ(memory.Count("loaded"), 2);
  EXPECT_EQ(memory.Count("absent"), 0);
  // Take hands over the lines in the order they were written and leaves the sink empty, as the
  // check of Lines below shows.
  const auto taken = memory.Take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].first, LogLevel::Error);
  EXPECT_EQ(taken[2].second, "level 4 loaded");
  EXPECT_TRUE(memory.Lines().empty());
  EXPECT_STREQ(LogLevelName(LogLevel::Warning), "warning");
}
