/*
 * Runs terrain heights through ComputeErrorMap and hands the resulting error bytes to
 * PlaceTerrainObjects, which fills a map of the same size. Flat, random and one-cell grids cover
 * no error, plenty of error and the end of the subdivision. The random generator is reset before
 * each test, so the rough heights and the placement draws repeat.
 */
#include "mesh/terrain_maps.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"

namespace glozmu {
namespace {

class TerrainMaps : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandom(); }
};

std::vector<uint8_t> Rough(int32_t w, int32_t h) {
  std::vector<uint8_t> heights(size_t(w * h));
  for (int32_t i = 0; i < w * h; ++i) heights[size_t(i)] = uint8_t(RandomInt(256));
  return heights;
}

TEST_F(TerrainMaps, FlatGroundHasNoErrorAndNoObjects) {
  const std::vector<uint8_t> flat(64 * 64, 77);
  // The 9s stand for an old map: placement must overwrite them with 0 even where it puts nothing.
  std::vector<uint8_t> error(64 * 64, 0), objects(64 * 64, 9);
  ComputeErrorMap(flat.data(), error.data(), 64, 64);
  PlaceTerrainObjects(error.data(), objects.data(), 64, 64, 1, 0, 3);
  for (size_t i = 0; i < error.size(); ++i) {
    EXPECT_EQ(error[i], 0);
    EXPECT_EQ(objects[i], 0);
  }
}

TEST_F(TerrainMaps, NodeCentresAndPlacementDepth) {
  const std::vector<uint8_t> heights = Rough(256, 256);
  std::vector<uint8_t> error(256 * 256, 0), objects(256 * 256, 0);
  ComputeErrorMap(heights.data(), error.data(), 256, 256);
  // Half-size 1 nodes sit on odd cells; cells with an even coordinate of both kinds never are.
  int oddCells = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      if (x == 0 || y == 0) {
        EXPECT_EQ(error[size_t(y * 256 + x)], 0);
      }
      if (x % 2 == 1 && y % 2 == 1 && error[size_t(y * 256 + x)] > 0) ++oddCells;
    }
  // There are 128 x 128 = 16,384 cells with both coordinates odd.
  EXPECT_GT(oddCells, 10000);

  // minHalfSize 4: nodes down to half-size 4, centres on multiples of 4.
  PlaceTerrainObjects(error.data(), objects.data(), 256, 256, 4, 0, 3);
  int placed = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      const uint8_t v = objects[size_t(y * 256 + x)];
      if (v == 0) continue;
      ++placed;
      EXPECT_LE(v, 3);
      EXPECT_EQ(x % 4, 0);
      EXPECT_EQ(y % 4, 0);
    }
  // 1,365 nodes from half-size 128 down to 4, two in three drawn a place.
  EXPECT_GT(placed, 600);
  // Six levels, each node splitting into four: 1 + 4 + 16 + 64 + 256 + 1,024 = 1,365.
  EXPECT_LE(placed, 1365);

  std::fill(objects.begin(), objects.end(), 5);
  PlaceTerrainObjects(error.data(), objects.data(), 256, 256, 4, 8, 3);  // errors are bytes: nothing left
  for (uint8_t v : objects) EXPECT_EQ(v, 0);
}

TEST_F(TerrainMaps, TinyGridsEnd) {
  const std::vector<uint8_t> one(1, 5);
  std::vector<uint8_t> error(1, 0), objects(1, 0);
  ComputeErrorMap(one.data(), error.data(), 1, 1);
  // Half of a width of 1 is 0 in integers, and the minimum half-size is 0 too, so halving alone
  // would never get below it. Returning at all is part of the check.
  PlaceTerrainObjects(error.data(), objects.data(), 1, 1, 0, 0, 0);
  EXPECT_EQ(error[0], 0);
}

}  // namespace
}  // namespace glozmu
