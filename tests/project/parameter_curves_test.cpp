#include <gtest/gtest.h>

#include <cmath>

#include "project/parameter_curves.h"
#include "project/band_levels.h"

namespace glozmu {
namespace {

ClipParameter Param(int32_t kind, float minimum = -1000, float maximum = 1000) {
  ClipParameter p;
  p.kind = kind;
  p.minimum = minimum;
  p.maximum = maximum;
  return p;
}

ClipParameter Keyed(int32_t kind, std::initializer_list<std::pair<int32_t, float>> keys) {
  ClipParameter p = Param(kind);
  CreateKeyList(p.keys, int32_t(keys.size()));
  for (const auto& [frame, value] : keys) AppendKey(p.keys, frame, 0.5f, value, 0, 0);
  ComputeKeyTangents(p.keys);
  return p;
}

TEST(ParameterCurves, ClampsBelowMinimumFirst) {
  const struct {
    float value, minimum, maximum, expected;
  } cases[] = {
      {3, 0, 10, 3},
      {20, 0, 10, 10},
      {-5, 0, 10, 0},
      // A value below the minimum gives the minimum even when the maximum is smaller.
      {-5, 0, -10, 0},
      {5, 0, -10, -10},
  };
  for (const auto& c : cases) {
    ClipParameter p = Param(kParameterConstant, c.minimum, c.maximum);
    p.value = c.value;
    EXPECT_EQ(EvaluateParameter(p, 0, 100), c.expected)
        << c.value << " in " << c.minimum << ".." << c.maximum;
  }
}

TEST(ParameterCurves, KeyedKindsUseTheFirstComponent) {
  for (int32_t kind : {kParameterLinear, kParameterSpline}) {
    SCOPED_TRACE(kind);
    const ClipParameter two = Keyed(kind, {{0, 0}, {100, 10}});
    EXPECT_FLOAT_EQ(EvaluateParameter(two, 50, 299), 5);
    EXPECT_FLOAT_EQ(EvaluateParameter(two, 150, 299), 10);
    const ClipParameter three = Keyed(kind, {{0, 0}, {10, 10}, {20, 0}});
    EXPECT_FLOAT_EQ(EvaluateParameter(three, 5, 299), 5);
    EXPECT_FLOAT_EQ(EvaluateParameter(three, 20, 299), 0);
  }
  // The spline bends where the linear kind does not.
  const ClipParameter spline = Keyed(kParameterSpline, {{0, 0}, {10, 10}, {20, 30}, {30, 30}});
  const ClipParameter linear = Keyed(kParameterLinear, {{0, 0}, {10, 10}, {20, 30}, {30, 30}});
  EXPECT_FLOAT_EQ(EvaluateParameter(spline, 15, 100), 20.625f);
  EXPECT_FLOAT_EQ(EvaluateParameter(linear, 15, 100), 20);
}

TEST(ParameterCurves, NoValueOfItsOwnGivesTheMinimum) {
  const ClipParameter cases[] = {Param(kParameterLinear, 2, 9), Param(kParameterSpline, 2, 9), Param(7, 2, 9),
                                 Param(255, 2, 9)};
  for (const ClipParameter& p : cases) EXPECT_EQ(EvaluateParameter(p, 10, 100), 2) << p.kind;
  // ... which the clamp then takes down to a smaller maximum.
  EXPECT_EQ(EvaluateParameter(Param(7, 2, -1), 10, 100), -1);
}

TEST(ParameterCurves, SineCountsHalfPeriodsOverHalfTheTrack) {
  ClipParameter p = Param(kParameterSine);
  p.frequency = 1;
  p.amplitude = 1;
  EXPECT_EQ(EvaluateParameter(p, 0, 100), 0);
  EXPECT_NEAR(EvaluateParameter(p, 51, 100), 0, 1e-6);  // half a period over 51 frames
  EXPECT_NEAR(EvaluateParameter(p, 51, 101), 0, 1e-6);  // the half length is truncated
  const float at25 = EvaluateParameter(p, 25, 100);
  const float at26 = EvaluateParameter(p, 26, 100);
  EXPECT_FLOAT_EQ(at25, at26);
  EXPECT_LT(at25, 1);
  EXPECT_GT(at25, 0.99f);
  EXPECT_LT(EvaluateParameter(p, 77, 100), -0.99f);
  // Amplitude, bias and phase; the ten-digit pi of the timeline.
  p.amplitude = 2;
  p.bias = 1;
  p.phase = 1.5707963268f;
  EXPECT_FLOAT_EQ(EvaluateParameter(p, 0, 100), 3);
  p.phase = 0;
  EXPECT_FLOAT_EQ(EvaluateParameter(p, 1, 0), float(2 * std::sin(3.1415926536) + 1));
  // Huge local times and lengths stay finite (no division by zero at the top length).
  EXPECT_TRUE(std::isfinite(EvaluateParameter(p, UINT32_MAX, UINT32_MAX)));
}

class SpectrumBand : public ::testing::Test {
 protected:
  void SetUp() override { ResetSpectrumLevels(); }
  void TearDown() override { ResetSpectrumLevels(); }
  static ClipParameter Band(float centre, float width, float amplitude = 1, float bias = 0) {
    ClipParameter p = Param(kParameterSpectrum);
    p.frequency = centre;
    p.phase = width;
    p.amplitude = amplitude;
    p.bias = bias;
    return p;
  }
};

TEST_F(SpectrumBand, ZeroWidthReadsOneBinUndivided) {
  gSpectrum.levels[255] = 100;
  gSpectrum.levels[256] = 0.25f;
  // 0.5 * 511 = 255.5 rounds to the even 256.
  EXPECT_FLOAT_EQ(EvaluateParameter(Band(0.5f, 0, 4, 1), 0, 100), 4 * 0.25f + 1);
}

TEST_F(SpectrumBand, WeightsPeakAtTheCentreAndWrap) {
  // Width 4: five bins with weights sqrt(1, 2, 3, 2, 1), divided by 5 * sqrt(2) * 0.7. Centre 0
  // starts at -2, which wraps to the top of the spectrum.
  const float levels[5] = {1, 2, 3, 4, 5};
  const int bins[5] = {510, 511, 0, 1, 2};
  for (int i = 0; i < 5; ++i) gSpectrum.levels[size_t(bins[i])] = levels[i];
  double expected = 0;
  const double weights[5] = {1, 2, 3, 2, 1};
  for (int i = 0; i < 5; ++i) expected += levels[i] * std::sqrt(weights[i]);
  expected /= 5 * std::sqrt(2.0) * 0.7;
  EXPECT_NEAR(EvaluateParameter(Band(0, 4.0f / 511), 0, 100), expected, 1e-5);
  // Width 3 (half 1): four bins at first = R(c) - 1 with weights sqrt(1, 2, 1, 0).
  gSpectrum.levels.fill(0);
  gSpectrum.levels[99] = 1;
  gSpectrum.levels[100] = 1;
  gSpectrum.levels[101] = 1;
  gSpectrum.levels[102] = 1000;  // weight 0
  EXPECT_NEAR(EvaluateParameter(Band(100.0f / 511, 3.0f / 511), 0, 100), (2 + std::sqrt(2.0)) / (4 * 0.7),
              1e-5);
}

TEST_F(SpectrumBand, NegativeAndAbsurdWidths) {
  gSpectrum.levels.fill(1);
  EXPECT_EQ(EvaluateParameter(Band(0.5f, -4.0f / 511, 3, 0.5f), 0, 100), 0.5f);
  // A width of billions of bins must not stall the frame.
  EXPECT_TRUE(std::isfinite(EvaluateParameter(Band(0.5f, 4.0e6f), 0, 100)));
  // NaN rounds to INT32_MIN like any real out of range: a negative width, which reads no bin.
  EXPECT_EQ(EvaluateParameter(Band(NAN, NAN), 0, 100), 0);
}

TEST(LocalTime, RoundsTiesToEvenAndClampsAtZero) {
  const struct {
    int32_t start, offset;
    float speed;
    int32_t frame, want;
  } cases[] = {
      {10, 0, 1.0f, 70, 60}, {0, 0, 0.5f, 1, 0},     {0, 0, 0.5f, 3, 2},
      {0, 0, 0.5f, 5, 2},    {0, 5, 2.0f, 3, 11},    {20, 0, 1.0f, 10, 0},
      {0, -30, 1.0f, 10, 0}, {0, -30, 1.0f, 40, 10}, {0, 0, 1e30f, 5, 0},
  };
  for (const auto& c : cases) {
    Track track;
    track.start = c.start;
    track.offset = c.offset;
    track.speed = c.speed;
    EXPECT_EQ(LocalTime(track, c.frame), c.want)
        << c.start << " " << c.offset << " " << c.speed << " " << c.frame;
  }
}

}  // namespace
}  // namespace glozmu
