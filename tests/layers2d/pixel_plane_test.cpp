// Pixel planes are byte arithmetic: these tests pin the bytes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "image/material.h"
#include "layers2d/cpu_features.h"
#include "layers2d/move_list.h"
#include "layers2d/move_list_draw.h"
#include "layers2d/move_table.h"
#include "layers2d/warp.h"

namespace glozmu {
namespace {

// Pins the arithmetic of 32-bit pixel planes byte by byte: the table-driven warp, the additive
// blit, the halving blend, the building of move tables and the drawing styles. Plane supplies a
// list with both move tables complete; the warp tests pass tables and a weight t to WarpMoveList
// or to the raw pixel loops, while others go through the value-line parser or the drawing calls.
// The parsed lists and the plane random live in the shared gMoveLists, so SetUp clears them, and
// tests that compare random drawing also set the random back themselves.
class PixelPlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMoveLists();
    ResetMaterials();
    ResetCpuFeatures();
  }
};

// Each ComputeMoveTable call covers the full pixel count, so it finishes and ends in the exchange:
// the table made with 2.5f, 0.1f, true moves on to tableB and the one made with 0.1f, 0.5f, false
// stays in tableA.
MoveList Plane(uint32_t width, uint32_t height, uint8_t grey) {
  MoveList list;
  CreateMoveList(list, width, height, grey, grey, grey);
  ComputeMoveTable(list, width * height, 2.5f, 0.1f, true);
  ComputeMoveTable(list, width * height, 0.1f, 0.5f, false);
  return list;
}

// Entries anywhere in the range the tables produce: the fetched 2 x 2 neighbourhood stays inside.
MoveTable RandomTable(std::mt19937& random, uint32_t width, uint32_t height) {
  MoveTable table(size_t(width) * height);
  // Entries count 128ths of a pixel, y before x. For a height of 48 the largest y is 47 * 128 - 1
  // = 6015, which lies in row 46, so the row below it, 47, still exists. Both sides must be at
  // least 2: a side of 1 would hand the distribution the empty range 0 to -1.
  std::uniform_int_distribution<int> ys(0, int(height - 1) * 128 - 1), xs(0, int(width - 1) * 128 - 1);
  for (MoveEntry& e : table) e = MoveEntry{int16_t(ys(random)), int16_t(xs(random))};
  return table;
}

TEST_F(PixelPlaneTest, OneWarpOfAWhitePlaneGives253InEveryByte) {
  for (const int32_t t : {0, 16384, 32767}) {
    MoveList list = Plane(64, 48, 255);
    // Sets all four bytes directly, so the expected value rests on the warp and not on what
    // CreateMoveList puts in the top byte.
    list.currentBuffer.assign(list.currentBuffer.size(), 0xFFFFFFFFu);
    WarpMoveList(list, list, list.tableB, t);
    for (const uint32_t pixel : list.currentBuffer) ASSERT_EQ(pixel, 0xFDFDFDFDu) << "t " << t;
  }
}

TEST_F(PixelPlaneTest, IdenticalTablesGiveTheTZeroPicture) {
  std::mt19937 random(7);
  MoveList first = Plane(32, 32, 0);
  for (uint32_t& pixel : first.currentBuffer) pixel = random();
  MoveList second = first;
  WarpMoveList(first, first, first.tableA, 0);
  // The list's own tableA is mixed with itself, so t has nothing to move between. The picture must
  // match the one for t = 0 in every byte, rounding included.
  WarpMoveList(second, second, second.tableA, 23456);
  EXPECT_EQ(first.currentBuffer, second.currentBuffer);
}

// Another plane's table is taken only from a plane of the same shape: equal pixel counts are not
// enough, the entries of a 64 x 128 plane address rows a 128 x 64 plane does not have.
TEST_F(PixelPlaneTest, ATableFromAPlaneOfAnotherShapeIsRefused) {
  struct Case {
    uint32_t width, height, otherWidth, otherHeight;
    bool warps;
  };
  // Three cases pair equal pixel counts with different shapes. The 64 x 128 table reaches row 126
  // and the one below it, while a 128 x 64 plane ends at row 63. The last case has matching shapes
  // and proves that the refusal is not general.
  for (const Case& c : {Case{128, 64, 64, 128, false}, Case{256, 64, 128, 128, false},
                        Case{64, 128, 128, 64, false}, Case{128, 64, 128, 64, true}}) {
    MoveList list = Plane(c.width, c.height, 255);
    const MoveList other = Plane(c.otherWidth, c.otherHeight, 0);
    const std::vector<uint32_t> before = list.currentBuffer;
    WarpMoveList(list, other, other.tableA, 16384);
    // A white plane makes an accepted warp visible, since its bytes drop from 255 to 253; an
    // unchanged buffer therefore means that the table was refused.
    EXPECT_EQ(list.currentBuffer != before, c.warps) << c.width << " x " << c.height;
  }
}

// Every form of the warp, run directly (not only the one this processor picks), against the rule
// on random planes and tables: sizes with a partial last step, the largest plane, and tables
// reaching both ends of their range.
class WarpPathTest : public PixelPlaneTest, public ::testing::WithParamInterface<WarpPath> {
 protected:
  void SetUp() override {
    // The base SetUp resets the CPU features, so detection has to follow it.
    PixelPlaneTest::SetUp();
    DetectCpuFeatures();
  }
};

TEST_P(WarpPathTest, EqualsTheScalarRuleOnRandomPlanesAndTables) {
  if (!WarpPathAvailable(GetParam()))
    GTEST_SKIP() << "this processor or build lacks " << WarpPathName(GetParam());
  std::mt19937 random(11);
  // 37 x 5 is 185 pixels, an odd count that no even step width divides, and 2 x 2 is the smallest
  // plane with a full neighbourhood to fetch.
  for (const auto& [width, height] : {std::pair{256u, 256u}, std::pair{2u, 2u}, std::pair{37u, 5u},
                                      std::pair{256u, 3u}, std::pair{3u, 256u}}) {
    std::vector<uint32_t> source(size_t(width) * height);
    for (uint32_t& pixel : source) pixel = random();
    MoveTable a = RandomTable(random, width, height), b = RandomTable(random, width, height);
    // At the first and last pixel the two tables sit at opposite ends of the range. For 256 x 256
    // the top entry is 255 * 128 - 1 = 32639, so the differences there are 32639 and -32639, close
    // to the limits of 16 bits.
    a.front() = MoveEntry{0, 0};
    a.back() = MoveEntry{int16_t((height - 1) * 128 - 1), int16_t((width - 1) * 128 - 1)};
    b.front() = a.back();
    b.back() = a.front();
    for (const int32_t t : {0, 1, 12345, 32766, 32767}) {
      // The form's output starts with a filler pattern, so a pixel it fails to write keeps that
      // pattern instead of a plausible zero.
      std::vector<uint32_t> scalar(source.size()), form(source.size(), 0xA5A5A5A5u);
      WarpPixelsScalar(source.data(), scalar.data(), a.data(), b.data(), width, uint32_t(source.size()), t);
      WarpPixels(GetParam(), source.data(), form.data(), a.data(), b.data(), width, uint32_t(source.size()),
                 t);
      ASSERT_EQ(scalar, form) << width << "x" << height << " t " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, WarpPathTest, ::testing::ValuesIn(kWarpPaths),
                         [](const ::testing::TestParamInfo<WarpPath>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them distinct, so WarpPathName must keep to that for
                           // every path.
                           return std::string(WarpPathName(info.param));
                         });

TEST_F(PixelPlaneTest, AdditiveBlitSaturatesEveryByteAlsoOnOddWidths) {
  std::mt19937 random(3);
  // Counts of 1, 7 and 255 leave a remainder for a loop that takes several pixels at once. Both
  // versions start from copies of the same destination because the addition reads what it
  // overwrites.
  for (const uint32_t count : {1u, 7u, 64u, 255u}) {
    std::vector<uint32_t> source(count), destination(count);
    for (uint32_t& p : source) p = random();
    for (uint32_t& p : destination) p = random();
    std::vector<uint32_t> scalar = destination, fast = destination;
    AddPixelsScalar(source.data(), scalar.data(), count);
    AddPixelsFast(source.data(), fast.data(), count);
    ASSERT_EQ(scalar, fast);
  }
  std::vector<uint32_t> plane(3 * 3, 0x10F01020u);
  const std::vector<uint32_t> image(3 * 3, 0x01207070u);
  // The point 1, 1 is where the image's centre goes, so a 3 x 3 image covers the whole plane. By
  // bytes: 10 + 01 = 11, F0 + 20 stops at FF, 10 + 70 = 80 and 20 + 70 = 90, all in hex, with no
  // carry into the neighbouring byte.
  BlitImage(PlaneView{plane.data(), 3, 3}, image.data(), 3, 3, 1, 1, BlitMode::kAdd);
  for (const uint32_t pixel : plane) EXPECT_EQ(pixel, 0x11FF8090u);
}

TEST_F(PixelPlaneTest, TableBuiltInTwoHalvesEqualsOneCallAndExchangesOnlyAtTheEnd) {
  MoveList whole = Plane(40, 30, 0), halves = whole;
  const MoveTable oldA = halves.tableA, oldB = halves.tableB;
  ComputeMoveTable(whole, 1200, 1.5f, 0.3f, true);
  // Half of the 1200 entries: progress remembers where to go on, and tableA must stay as it was,
  // so a plane can still be warped with a complete table during the build.
  ComputeMoveTable(halves, 600, 1.5f, 0.3f, true);
  EXPECT_EQ(halves.progress, 600u);
  EXPECT_EQ(halves.tableA.size(), oldA.size());
  EXPECT_TRUE(std::equal(halves.tableA.begin(), halves.tableA.end(), oldA.begin(),
                         [](MoveEntry a, MoveEntry b) { return a.x == b.x && a.y == b.y; }));
  // The second half ignores its own parameters: the table keeps the ones it started with.
  ComputeMoveTable(halves, 600, 9.0f, 0.9f, false);
  // Reaching the last entry sets progress back to 0 and exchanges the tables: the new one becomes
  // tableA and the former tableA becomes tableB.
  EXPECT_EQ(halves.progress, 0u);
  for (size_t i = 0; i < whole.tableA.size(); ++i) {
    ASSERT_EQ(halves.tableA[i].x, whole.tableA[i].x) << i;
    ASSERT_EQ(halves.tableA[i].y, whole.tableA[i].y) << i;
    ASSERT_EQ(halves.tableB[i].x, oldA[i].x) << i;
  }
  // The upper bounds keep the 2 x 2 fetch inside: y below 29 * 128 means row 28 at most, and row
  // 29 is the last.
  for (const MoveEntry e : whole.tableA) {
    ASSERT_GE(e.y, 0);
    ASSERT_LT(e.y, (30 - 1) * 128);
    ASSERT_GE(e.x, 0);
    ASSERT_LT(e.x, (40 - 1) * 128);
  }
}

TEST_F(PixelPlaneTest, BlendOfTwoWhitesLosesLowBitsAndTheAlphaCarry) {
  uint32_t pixel = 0xFFFFFFFFu;
  // The blend clears the lowest bit of the upper three bytes, adds and halves: FEFEFEFF + FEFEFEFF
  // loses its carry out of 32 bits and leaves FDFDFDFE, which halves to 7EFEFEFF. Read from the
  // low byte up, that is 255, 254, 254, 126.
  BlendPixel(PlaneView{&pixel, 1, 1}, 0, 0, 0xFFFFFFFFu);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&pixel);
  EXPECT_EQ((std::array<int, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
            (std::array<int, 4>{255, 254, 254, 126}));
}

TEST_F(PixelPlaneTest, RadiusZeroFuzzyCircleDrawsOneJitteredGroupOfEight) {
  std::vector<uint32_t> plane(64 * 64, 0);
  gMoveLists.planeRandom = 12783680u;
  // Takes the same two draws that FuzzyCircle will take, x first, each giving -3 to 4. The seed is
  // then put back so the circle sees the same values.
  const int32_t jx = int32_t(PlaneRandom() & 7) - 3, jy = int32_t(PlaneRandom() & 7) - 3;
  gMoveLists.planeRandom = 12783680u;
  FuzzyCircle(PlaneView{plane.data(), 64, 64}, 32, 32, 0, 0x000000FFu);
  std::vector<uint32_t> expected(64 * 64, 0);
  const int32_t points[8][2] = {{jx, jy}, {-jx, jy}, {jx, -jy}, {-jx, -jy},
                                {jy, jx}, {-jy, jx}, {jy, -jx}, {-jy, -jx}};
  // The order and the repeats matter, because points coincide when a jitter is 0 or both are
  // equal. A first hit on black gives FF / 2 = 7F, a second (FF + 7F) / 2 = BF.
  for (const auto& p : points) {
    uint32_t& e = expected[size_t(32 + p[1]) * 64 + size_t(32 + p[0])];
    e = ((0xFFu & 0xFEFEFEFFu) + (e & 0xFEFEFEFFu)) >> 1;
  }
  EXPECT_EQ(plane, expected);
  // The state is multiplied once per draw, modulo 2^32, so this also proves that exactly two
  // numbers were taken.
  EXPECT_EQ(gMoveLists.planeRandom, 12783680u * 22695477u * 22695477u);
}

TEST_F(PixelPlaneTest, FourValueLineGivesABlackPlaneWithoutBackground) {
  AddMoveListFromValues({"PLANE", "NOSUCH", "64", "32"}, "");
  ASSERT_EQ(gMoveLists.lists.size(), 1u);
  const MoveList& list = gMoveLists.lists[0];
  EXPECT_EQ(list.texture, 0u);
  EXPECT_TRUE(list.image.empty());
  for (const uint32_t pixel : list.currentBuffer) ASSERT_EQ(pixel, 0xFF000000u);
  EXPECT_EQ(list.progress, 0u);
  // Afterwards tableA holds the second table (no ripple) and tableB the first.
  MoveList plain;
  CreateMoveList(plain, 64, 32, 0, 0, 0);
  // One build is enough for the comparison: a finished table lands in tableA whatever was there
  // before.
  ComputeMoveTable(plain, 64 * 32, 0.1f, 0.5f, false);
  EXPECT_EQ(plain.tableA[777].x, list.tableA[777].x);
  EXPECT_EQ(plain.tableA[777].y, list.tableA[777].y);
}

TEST_F(PixelPlaneTest, ColourLineAndRefusedSizes) {
  AddMoveListFromValues({"RED", "M", "8", "8", "1", "0.5", "0"}, "");
  ASSERT_EQ(gMoveLists.lists.size(), 1u);
  // Red is the low byte and blue the third: 1 gives FF, 0.5 gives 127.5 rounded to 80 hex, and the
  // top byte is FF.
  EXPECT_EQ(gMoveLists.lists[0].currentBuffer[0], 0xFF0080FFu);
  // Each colour is R(value x 255) kept as a byte: 1.2 gives 306, stored 50; -0.2 gives -51, 205.
  AddMoveListFromValues({"WRAP", "M", "8", "8", "1.2", "-0.2", "0.5"}, "");
  ASSERT_EQ(gMoveLists.lists.size(), 2u);
  EXPECT_EQ(gMoveLists.lists[1].currentBuffer[0], 0xFF80CD32u);
  // None of these may add a list: a side above 256, a side of 1, which has no second row for the 2
  // x 2 fetch, zero and a negative number.
  for (const auto& size :
       {std::pair{"257", "8"}, std::pair{"8", "1"}, std::pair{"0", "0"}, std::pair{"-4", "8"}})
    AddMoveListFromValues({"BAD", "M", size.first, size.second}, "");
  EXPECT_EQ(gMoveLists.lists.size(), 2u);
}

// Amounts above 16 draw all their shapes: style 0 at 18 is 361 circles, not the 289 of 16. The
// plane random starts afresh for each picture.
TEST_F(PixelPlaneTest, ShapeStylesDrawEveryShapeOfAmountsAboveSixteen) {
  const std::vector<float> levels(512, 0.5f);
  for (const int32_t style : {0, 1}) {
    std::vector<uint32_t> pictures[2];
    for (const int32_t amount : {16, 18}) {
      MoveList list = Plane(32, 32, 0);
      // The list is a local, so this leaves it alone and restarts only the shared state; the two
      // pictures then differ by the amount alone.
      ResetMoveLists();
      DrawMoveListStyle(list, 77, style, amount, 0.01f, levels);
      pictures[amount == 18] = list.currentBuffer;
    }
    EXPECT_NE(pictures[0], pictures[1]) << "style " << style;
  }
}

TEST_F(PixelPlaneTest, SpectrumStylesDrawInsideThePlaneForAnyAmount) {
  std::vector<float> levels(512, 0.5f);
  for (const int32_t style : {0, 1, 10, 11}) {
    // Besides zero and a negative amount, styles 10 and 11 get 600, more than the 512 levels and
    // far more than the 16 columns.
    for (const int32_t amount : {-3, 0, 1, 2, 4, style >= 10 ? 600 : 5}) {
      MoveList list = Plane(16, 16, 0);
      DrawMoveListStyle(list, 77, style, amount, 0.01f, levels);
      EXPECT_EQ(list.currentBuffer.size(), 256u);
    }
  }
  MoveList list = Plane(16, 16, 0);
  DrawMoveListStyle(list, 0, 10, 2, 0.0f, levels);
  // Bar 0 at x 0: five blended dots of colour (R(4 * v * 0.25), ...) with v = R(0.525 * 1888) capped 255.
  EXPECT_NE(list.currentBuffer[size_t(8 + 4) * 16], 0xFF000000u);
}

}  // namespace
}  // namespace glozmu
