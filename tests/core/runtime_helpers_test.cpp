/*
 * Pins the exact results of small core helpers: rounding, number parsing, short strings, random
 * numbers and warnings. The rounding and parsing tests walk tables of ordinary and edge values,
 * calling each overload or parser on every row. The run-time random generator and the warnings
 * keep global state, so their tests reset it first; without that, the results would depend on what
 * ran before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/numbers.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/short_string.h"
#include "core/warnings.h"

namespace glozmu {
namespace {

TEST(Rounding, HalvesGoToEvenAndTruncationGoesTowardZero) {
  struct Case {
    double x;
    int64_t round, trunc;
  };
  // The pair 149.5 and 150.5 shows the tie rule: both round to 150, the even neighbour.
  const Case cases[] = {{0.5, 0, 0},    {1.5, 2, 1},    {2.5, 2, 2},    {-0.5, 0, 0},      {-1.5, -2, -1},
                        {-2.5, -2, -2}, {2.4999, 2, 2}, {-2.7, -3, -2}, {149.5, 150, 149}, {150.5, 150, 150}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.x), c.round) << c.x;
    EXPECT_EQ(RoundHalfEven(static_cast<long double>(c.x)), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
  // Frame clock: 8 ms is frame 0.48 -> 0, 9 ms is 0.54 -> 1.
  EXPECT_EQ(RoundHalfEven(8 * 60 / 1000.0), 0);
  EXPECT_EQ(RoundHalfEven(9 * 60 / 1000.0), 1);
  // No undefined behaviour on values that do not fit.
  EXPECT_EQ(Trunc(std::numeric_limits<double>::quiet_NaN()), INT64_MIN);
  // INT64_MIN stands for any value without a 64-bit result; a plain cast of NaN or 1e300 would be
  // undefined in C++.
  EXPECT_EQ(Trunc(1e300), INT64_MIN);
}

// INT32_MIN is both a real result and the mark for out of range, so a caller cannot tell the two
// apart. The range is judged after rounding: 2147483647.4 still fits, 2147483647.5 does not.
TEST(Rounding, ToInt32HalvesGoToEvenAndEverythingOutOfRangeIsInt32Min) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    int32_t rounded;
  } cases[] = {{0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {-0.5, 0},
               {-2.5, -2},
               {-3.5, -4},
               {2.4999, 2},
               {-2.7, -3},
               {2147483646.5, 2147483646},
               {2147483647.0, INT32_MAX},
               {2147483647.4, INT32_MAX},
               {2147483647.5, INT32_MIN},  // ties to 2^31, one past the range
               {2147483648.0, INT32_MIN},
               {-2147483647.4, -2147483647},
               {-2147483647.5, INT32_MIN},  // ties to -2^31, inside the range
               {-2147483648.6, INT32_MIN},
               {-2147483649.0, INT32_MIN},
               {1e300, INT32_MIN},
               {kInf, INT32_MIN},
               {-kInf, INT32_MIN},
               {std::numeric_limits<double>::quiet_NaN(), INT32_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToInt32(c.x), c.rounded) << c.x;
    EXPECT_EQ(RoundToInt32(static_cast<long double>(c.x)), c.rounded) << c.x;
  }
  // Extended precision keeps what a double product would round away: 0.275 s is frame 17.
  EXPECT_EQ(RoundToInt32(static_cast<long double>(0.275) * 60), 17);
  // The double nearest 0.275 lies slightly above it. In double the product rounds to exactly 16.5,
  // a tie that goes to 16; in extended precision it stays above 16.5 and gives 17.
  EXPECT_EQ(RoundToInt32(0.275 * 60), 16);
  EXPECT_EQ(RoundToInt32(2.5f), 2);
}

TEST(Numbers, IntegersInDecimalOnly) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Leading blanks and a plus sign are accepted, but a trailing blank is not. Numbers beyond 32
  // bits are refused, not wrapped.
  const Case cases[] = {{"0", true, 0},
                        {"42", true, 42},
                        {"-17", true, -17},
                        {"+5", true, 5},
                        {"  12", true, 12},
                        {"2147483647", true, INT32_MAX},
                        {"-2147483648", true, INT32_MIN},
                        {"2147483648", false, 0},
                        {"99999999999999999999", false, 0},
                        {"", false, 0},
                        {"-", false, 0},
                        {"12 ", false, 0},
                        {"1.5", false, 0},
                        {"0x10", false, 0},
                        {"1e3", false, 0},
                        {"abc", false, 0}};
  for (const Case& c : cases) {
    // No row expects -99, so a parser that reports success without storing a value is caught.
    int32_t value = -99;
    EXPECT_EQ(TryParseInteger(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(Numbers, FloatsWithPointSeparatorAtExtendedPrecision) {
  struct Case {
    const char* text;
    bool ok;
    long double value;
  };
  // Unlike integers, floats may have blanks on both sides. Too small a number becomes zero and
  // counts as parsed, while too large a one is refused. The non-zero values are exact in binary,
  // so they can be compared for equality.
  const Case cases[] = {{"0.5", true, 0.5L},    {" 0.5 ", true, 0.5L},   {"-2.25", true, -2.25L},
                        {"+3", true, 3.0L},     {"1.", true, 1.0L},      {".25", true, 0.25L},
                        {"1E3", true, 1000.0L}, {"2.5e-1", true, 0.25L}, {"1e-5000", true, 0.0L},
                        {"1e5000", false, 0},   {"", false, 0},          {".", false, 0},
                        {"0,5", false, 0},      {"1e", false, 0},        {"1.2.3", false, 0},
                        {"nan", false, 0},      {"inf", false, 0},       {"- 1", false, 0}};
  for (const Case& c : cases) {
    long double value = -99;
    EXPECT_EQ(TryParseFloat(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // 0.1 parsed at extended precision, then stored as float, equals the float nearest to 0.1.
  EXPECT_EQ(static_cast<float>(ParseFloat("0.1")), 0.1f);
}

TEST(Numbers, ConversionErrorsCarryTheEngineTextAndTheirPosition) {
  try {
    ParseFloat("ABC");
    // Reached only if ParseFloat did not throw.
    FAIL();
  } catch (ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"ABC\" is an invalid float");
    // Changes the exception in place, which is why it is caught by non-const reference.
    AttachLocation(e, "scr/script_quince.ini", 12);
    AttachLocation(e, "outer", 1);  // the innermost position stays
    EXPECT_EQ(DescribeConversionError(e), "scr/script_quince.ini:12: \"ABC\" is an invalid float");
  }
  // The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
  // exception and its type.
  EXPECT_THROW(
      try { ParseInteger("1.5"); } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "\"1.5\" is an invalid integer");
        throw;
      },
      ConversionError);
}

TEST(ShortStrings, CutAndMatch) {
  EXPECT_EQ(ShortString(std::string(300, 'A')).size(), 255u);
  EXPECT_EQ(ShortString(std::string(300, 'A'), kMaterialNameMax).size(), 100u);
  EXPECT_EQ(ShortString("SHORT"), "SHORT");
  EXPECT_TRUE(NameContains("CITYBLOCK", "CITY"));
  EXPECT_FALSE(NameContains("CITYBLOCK", "city"));  // case-sensitive
  EXPECT_FALSE(NameContains("CITYBLOCK", ""));      // an empty pattern matches nothing
  // The byte 0xe4 is outside ASCII and has to pass through unchanged.
  EXPECT_EQ(UpperCaseAscii("abc\xe4z_1"), "ABC\xe4Z_1");
}

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandom(); }
};

// RandomReal and RandomInt advance one shared state, a step per call, so the order of the calls
// decides the values.
TEST_F(RandomTest, RunTimeGeneratorIsUnseededAndRepeatable) {
  const double first = RandomReal();
  const int32_t second = RandomInt(1000);
  // From state 0: state 1 gives 1/2^32; the next state is 134775814.
  EXPECT_EQ(first, 1.0 / 4294967296.0);
  // The integer is the state scaled by n, keeping the high 32 bits: 134775814 * 1000 / 2^32 is
  // 31.38, so 31.
  EXPECT_EQ(second, static_cast<int32_t>((134775814ull * 1000ull) >> 32));
  ResetRandom();
  EXPECT_EQ(RandomReal(), first);
  for (int i = 0; i < 10000; ++i) {
    const double r = RandomReal();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    const int32_t k = RandomInt(7);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 7);
  }
  EXPECT_EQ(RandomInt(0), 0);
}

// Below a negative n too, the integer is the truncated multiple of the same real.
TEST_F(RandomTest, IntegersBelowNegativeNTruncateTowardZero) {
  // The smallest int is written as a subtraction because -2147483648 has type long here, and the
  // list would no longer have a single element type.
  for (int32_t n : {-1, -7, -1000, -2147483647 - 1, 1000}) {
    ResetRandom();
    std::vector<double> reals;
    for (int i = 0; i < 200; ++i) reals.push_back(RandomReal());
    // Starting over makes each integer come from the same state as the real at its position. The
    // second real is about 0.0314, so n = -1000 gives -31.38 and must yield -31, not -32.
    ResetRandom();
    for (double r : reals) ASSERT_EQ(RandomInt(n), int32_t(std::trunc(r * n))) << n << " " << r;
  }
}

TEST(Random, MultiplicativeGenerator) {
  MultiplicativeRandom zero;
  EXPECT_EQ(zero.Next(), 0u);  // a zero state stays zero
  MultiplicativeRandom one{1};
  // Next multiplies the state by 22695477 with no increment, modulo 2^32, and returns its upper 16
  // bits.
  EXPECT_EQ(one.Next(), 346u);  // 22,695,477 >> 16
  EXPECT_EQ(one.state, 22695477u);
  MultiplicativeRandom plane{12783680};
  // Multiplied in 64 bits and then cut to 32, which matches the wrap-around of the generator's
  // state.
  const uint32_t expected = static_cast<uint32_t>(12783680ull * 22695477ull);
  EXPECT_EQ(plane.Next(), expected >> 16);
}

TEST(Warnings, OneLineEachOrCountedWhenQuiet) {
  ResetWarnings();
  ::testing::internal::CaptureStderr();
  Warn("plane %s is %dx%d", "WAVE", 300, 2);
  // Quiet stops the printing but not the counting, so the hidden warning still brings the count to
  // 2.
  gWarnings.quiet = true;
  Warn("plane %s is %dx%d", "HIDDEN", 1, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "glozmu: plane WAVE is 300x2\n");
  EXPECT_EQ(gWarnings.counted, 2u);
  // Also turns quiet off again, so that later tests can see their warnings.
  ResetWarnings();
  EXPECT_FALSE(gWarnings.quiet);
}

}  // namespace
}  // namespace glozmu
