/*
 * Pins FurRingLength with a table: layers times lag over 60, rounded half to even and capped, with
 * 0 for non-positive or non-finite input.
 */
#include "mesh/scene_records.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace glozmu {
namespace {

TEST(FurRing, LayersTimesLagOverSixtyRoundedAndCappedAtTheVertexFrames) {
  // A large product can end two ways: 1 x 3e9 / 60 is 50,000,000 and meets the cap, while
  // INT32_MAX x FLT_MAX gives 0.
  const struct {
    int32_t layers;
    float lag;
    int32_t entries;
  } cases[] = {
      {10, 6, 1},
      {10, 9, 2},   // 1.5: halves to even
      {10, 15, 2},  // 2.5
      {10, 3, 0},   // 0.5
      {20, 60, 20},
      {50, 60, kMaxVertexFrames},
      {50, 100, kMaxVertexFrames},
      {1, 3e9f, kMaxVertexFrames},
      {1, 0, 0},  // no lag, no ring
      {0, 30, 0},
      {-5, 30, 0},
      {10, -6, 0},
      {10, NAN, 0},
      {10, INFINITY, 0},
      {INT32_MAX, FLT_MAX, 0},  // beyond 64 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(FurRingLength(c.layers, c.lag), c.entries) << c.layers << " x " << c.lag;
}

}  // namespace
}  // namespace glozmu
