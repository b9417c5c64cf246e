/*
 * Samples rotation tracks built about the z axis and compares the angle read back in degrees, then
 * checks slerp on its own.
 */
#include "math/rotation_keys.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/rotation_fixtures.h"

namespace glozmu {
namespace {

using testing::AboutZ;
using testing::DegreesAboutZ;
using testing::Track;

TEST(RotationTrack, TwoKeysSlerpAndHoldOutside) {
  const RotationKeyList track = Track({{0, 0}, {10, 90}});
  // Frame 2 is a fifth of the way, so 0.2 * 90 = 18; frames outside 0..10 take the nearer end key.
  const struct {
    int32_t frame;
    double degrees;
  } cases[] = {{5, 45}, {0, 0}, {10, 90}, {11, 90}, {-3, 0}, {2, 18}};
  for (const auto& c : cases) {
    Quat q;
    EvaluateRotationTrack(q, track, c.frame);
    EXPECT_NEAR(DegreesAboutZ(q), c.degrees, 1e-4) << c.frame;
  }
}

TEST(RotationTrack, BezierPassesThroughItsKeysAndHoldsAfterTheLast) {
  // Control points equal to their keys make the curve a plain slerp between neighbours.
  const RotationKeyList track = Track({{0, 0}, {10, 60}, {30, 120}});
  // Frame 20 is the only one strictly between two keys: halfway from 60 to 120 is 90.
  const struct {
    int32_t frame;
    double degrees;
  } cases[] = {{0, 0}, {10, 60}, {20, 90}, {30, 120}, {45, 120}, {-5, 0}};
  for (const auto& c : cases) {
    Quat q;
    EvaluateRotationTrack(q, track, c.frame);
    EXPECT_NEAR(DegreesAboutZ(q), c.degrees, 1e-3) << c.frame;
  }
  Quat untouched{0.5f, 0.5f, 0.5f, 0.5f};
  EvaluateRotationTrack(untouched, RotationKeyList{}, 7);
  EXPECT_EQ(untouched.w, 0.5f);
}

// Slerp's usual weights divide by the sine of the angle between the ends, which is 0 here.
TEST(QuatSlerp, EqualEndsGiveTheStartForEveryT) {
  const Quat a = AboutZ(33);
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f}) {
    Quat out;
    QuatSlerp(out, a, a, 0, t);
    EXPECT_FLOAT_EQ(out.w, a.w) << t;
    EXPECT_FLOAT_EQ(out.z, a.z) << t;
  }
}

}  // namespace
}  // namespace glozmu
