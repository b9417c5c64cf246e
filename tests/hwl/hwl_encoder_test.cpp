/*
 * Checks the encoder mostly by feeding its output to the decoder and measuring what came back. One
 * test sets a floor for the picture quality, others check that size falls with quality and that
 * unusable parameters give an empty file with a reason. The last looks below the file level, at
 * the symbols and magnitudes made from a plane of coefficients.
 */
#include "hwl/hwl_encoder.h"

#include <gtest/gtest.h>

#include "hwl/hwl_image.h"
#include "hwl/test_pictures.h"

namespace glozmu {
namespace {

TEST(HwlEncode, RoundTripStaysWithinTheQualityAsked) {
  struct Case {
    int32_t width, height;
    bool colour;
    int32_t levels, quality;
    double minimumPsnr;
  };
  const Case cases[] = {
      {64, 64, false, -1, 100, 53}, {64, 64, false, -1, 75, 36.5}, {64, 64, false, -1, 40, 34},
      {96, 32, false, 3, 90, 43.5}, {64, 64, true, -1, 100, 53},   {64, 64, true, -1, 75, 33},
      {48, 80, true, 2, 60, 32},    {128, 16, true, 0, 95, 40},    {16, 16, true, 3, 80, 35},
  };
  for (const Case& c : cases) {
    const TestPicture picture = MakeTestPicture(c.width, c.height, c.colour);
    std::string error;
    HwlEncodeOptions options;
    options.levels = c.levels;
    options.quality = c.quality;
    const std::vector<uint8_t> file =
        EncodeHwlImage(picture.pixels.data(), c.width, c.height, c.colour, options, &error);
    ASSERT_FALSE(file.empty()) << error;
    const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(file));
    EXPECT_EQ(image.header.width, c.width);
    EXPECT_EQ(image.header.height, c.height);
    EXPECT_EQ(image.colour(), c.colour);
    // Decoded colour pixels take four bytes and the source picture's three, so they are brought to
    // the same layout before the comparison.
    const double psnr = Psnr(picture.pixels, DecodedAsPicture(image.pixels, c.colour));
    EXPECT_GE(psnr, c.minimumPsnr) << c.width << "x" << c.height << " colour " << c.colour << " quality "
                                   << c.quality;
  }
}

TEST(HwlEncode, LowerQualityCodesSmaller) {
  const TestPicture picture = MakeTestPicture(128, 128, true);
  // The largest size_t lets the first quality pass; from then on each file must be strictly
  // smaller than the one before, so equal sizes fail.
  size_t previous = SIZE_MAX;
  for (int32_t quality : {100, 75, 50, 25}) {
    HwlEncodeOptions options;
    options.quality = quality;
    const size_t size = EncodeHwlImage(picture.pixels.data(), 128, 128, true, options, nullptr).size();
    EXPECT_LT(size, previous) << quality;
    previous = size;
  }
}

TEST(HwlEncode, RefusesSizesTheTransformCannotTake) {
  const std::vector<uint8_t> pixels(64 * 64 * 3, 128);
  struct Case {
    int32_t width, height, levels, quality;
  };
  // An odd width, two level counts too deep for 64 x 64, quality 0 with a level count that fits,
  // and an empty width.
  for (const Case& c : {Case{63, 64, -1, 75}, Case{64, 64, 6, 75}, Case{64, 64, 17, 75}, Case{64, 64, 2, 0},
                        Case{0, 64, -1, 75}}) {
    std::string error;
    HwlEncodeOptions options;
    options.levels = c.levels;
    options.quality = c.quality;
    EXPECT_TRUE(EncodeHwlImage(pixels.data(), c.width, c.height, true, options, &error).empty());
    EXPECT_FALSE(error.empty()) << c.width << " " << c.levels;
  }
}

TEST(HwlEncode, LongZeroRunsUseTheWidestMagnitudes) {
  std::vector<int32_t> plane(3000, 0);
  plane[2999] = 1;
  // Symbol 1 starts a zero run and the next symbol holds the top two bits of its length less one;
  // the magnitude holds the low eight. For 951 zeros, 950 = 3 * 256 + 182, which gives 1, 3 and
  // 182. Symbol 2 is a positive value.
  const HwlChannelStream s = CodeCoefficients(plane, 8);
  // 2,999 zeros: runs of 1,024, 1,024 and 951, then the one.
  EXPECT_EQ(s.symbols, (std::vector<uint8_t>{1, 3, 1, 3, 1, 3, 2}));
  EXPECT_EQ(s.magnitudes, (std::vector<uint32_t>{255, 255, 950 - 768, 1}));
}

}  // namespace
}  // namespace glozmu
