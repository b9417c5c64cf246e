/*
 * Checks the decoder from single stream symbols up to whole files. GreyFile and Stream build small
 * files from known coefficients or raw symbols, Decode turns them into pixels, and the results are
 * compared with hand-worked numbers, with another coding of the same plane, or with a plain
 * reference transform. The rest covers refused files, which must give an empty image and a reason,
 * and shortened ones, which must still give a full-size image.
 */
#include "hwl/hwl_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hwl/hwl_encoder.h"
#include "hwl/test_pictures.h"
#include "support/data_dir.h"

namespace glozmu {
namespace {

// A grey image whose coefficient plane is given in full, every quantiser entry q.
std::vector<uint8_t> GreyFile(int w, int h, int levels, const std::vector<int32_t>& plane, double q = 1,
                              uint8_t bits = 8) {
  HwlChannelStream s = CodeCoefficients(plane, bits);
  // The level field counts from 0, so there are levels + 1 sets of detail bands; with the
  // approximation's entry last, that makes levels + 2 quantisers.
  s.table.assign(levels + 2, q);
  return WriteHwlFile(uint16_t(w), uint16_t(h), 8, uint8_t(levels), {s});
}

// Takes the symbols as they are, past CodeCoefficients, so a test can spell out one particular
// coding. Quantisers of 1 leave the coefficients as they are.
HwlChannelStream Stream(std::vector<uint8_t> symbols, std::vector<uint32_t> magnitudes, int levels,
                        uint8_t bits = 8) {
  HwlChannelStream s;
  s.symbols = std::move(symbols);
  s.magnitudes = std::move(magnitudes);
  s.table.assign(levels + 2, 1.0);
  s.valueBits = bits;
  return s;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& file, std::string* error = nullptr) {
  return DecodeHwlImage(std::span<const uint8_t>(file), error).pixels;
}

TEST(HwlDecode, FlatBlocksAreSmoothedTowardsTheirNeighbours) {
  // 8 x 8, one level, detail bands zero, approximation rows constant 0, 10, 20, 30.
  std::vector<int32_t> plane(64, 0);
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 4; ++x) plane[r * 8 + x] = 10 * r;
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(GreyFile(8, 8, 0, plane)));
  ASSERT_EQ(image.pixels.size(), 64u);
  // The columns come first: row 1 gives 0.8 * 10 + 0.2 * 0 = 8 and 0.8 * 10 + 0.2 * 20 = 12, row 2
  // gives 18 and 22, while the edge rows 0 and 30 are just doubled. Each of the two passes also
  // scales by g, and g * g = 0.5, hence 4, 6, 9, 11. Along the rows neighbours are equal, so
  // nothing is smoothed there.
  const uint8_t column[8] = {0, 0, 4, 6, 9, 11, 15, 15};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(image.pixels[y * 8 + x], column[y]) << x << "," << y;
}

// The inverse transform written out plainly, one output value at a time, as a reference for the
// decoder's optimised passes.
double Pair(const std::vector<double>& line, int r, int half, bool upper) {
  const double g = 0.7071067811865476;
  auto L = [&](int i) { return line[i]; };
  auto H = [&](int i) { return line[half + i]; };
  // The first and last pairs lack a neighbour on one side, and a nonzero detail is real structure,
  // so these stay plain Haar pairs.
  if (r == 0 || r == half - 1 || H(r) != 0) return upper ? (L(r) + H(r)) * g : (L(r) - H(r)) * g;
  // The upper output leans on the low value before it, but only where the values after it keep
  // changing. The test for half - 2 comes first because L(r + 2) would then already read the first
  // detail.
  if (upper && H(r - 1) == 0 && L(r) != L(r + 1) && (r == half - 2 || L(r + 1) != L(r + 2)))
    return g * (0.8 * L(r) + 0.2 * L(r - 1));
  // The mirror image for the lower output, which leans on the next low value; for r = 1 there is
  // no L(r - 2) to look at.
  if (!upper && H(r + 1) == 0 && L(r) != L(r - 1) && (r == 1 || L(r - 1) != L(r - 2)))
    return g * (0.8 * L(r) + 0.2 * L(r + 1));
  return g * L(r);
}

void ReferenceReconstruct(std::vector<double>& plane, int w, int h, int stride, int k) {
  // The smaller levels go first: their result fills the top-left quarter, which is the
  // approximation this level reads. With k = 0 one level is still undone.
  if (k > 0) ReferenceReconstruct(plane, w / 2, h / 2, stride, k - 1);
  const int hh = h / 2, hw = w / 2;
  // Starting from zero matters for odd sizes: the last row or column belongs to no pair, is never
  // written and so ends as zero.
  std::vector<double> t(plane.size(), 0.0), u(plane.size(), 0.0);
  for (int x = 0; x < w; ++x) {
    std::vector<double> column(2 * hh);
    for (int y = 0; y < 2 * hh; ++y) column[y] = plane[y * stride + x];
    for (int r = 0; r < hh; ++r) {
      t[2 * r * stride + x] = Pair(column, r, hh, true);
      t[(2 * r + 1) * stride + x] = Pair(column, r, hh, false);
    }
  }
  for (int y = 0; y < h; ++y) {
    const std::vector<double> row(t.begin() + y * stride, t.begin() + y * stride + 2 * hw);
    for (int i = 0; i < hw; ++i) {
      u[y * stride + 2 * i] = Pair(row, i, hw, true);
      u[y * stride + 2 * i + 1] = Pair(row, i, hw, false);
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[y * stride + x] = u[y * stride + x];
}

TEST(HwlDecode, ReconstructionMatchesThePlainRulesBitForBit) {
  struct Case {
    int w, h, k;
  };
  uint32_t state = 7;
  // Unsigned arithmetic wraps at 32 bits and the shift keeps the top byte, 0 to 255. The state
  // runs on from case to case, so reordering the cases changes their planes.
  auto next = [&]() { return (state = state * 1664525u + 1013904223u) >> 24; };
  // Half lengths of 3, as in 12 x 6 and 6 x 10, make r = 1 the second and the second-last pair at
  // once, so both end rules meet there.
  for (const Case& c : {Case{8, 8, 0}, Case{12, 6, 0}, Case{64, 32, 3}, Case{40, 24, 2}, Case{16, 16, 1},
                        Case{100, 36, 1}, Case{6, 10, 0}}) {
    std::vector<double> plane(size_t(c.w) * c.h);
    // Few distinct values and many zeros, so that the smoothing rules all come into play.
    for (double& v : plane) {
      const uint32_t r = next();
      v = r < 128 ? 0.0 : r < 200 ? double(r % 5) * 7.5 : (double(r) - 220) * 0.37;
    }
    std::vector<double> expected = plane, actual = plane;
    ReferenceReconstruct(expected, c.w, c.h, c.w, c.k);
    // Both pointers name the same plane, so the passes must also work in place.
    ReconstructPlane(actual.data(), actual.data(), c.w, c.h, c.w, c.k);
    // Comparing bytes is stricter than comparing values: a difference in the last bit, or between
    // 0.0 and -0.0, fails too. The decoder must therefore keep the reference's order of
    // operations.
    EXPECT_EQ(std::memcmp(expected.data(), actual.data(), plane.size() * sizeof(double)), 0)
        << c.w << "x" << c.h << " k " << c.k;
  }
}

TEST(HwlDecode, SmallestImageIsAnExactHaarSynthesis) {
  // 4 x 4, one level: only plain pairs. Approximation a, details h, v, d of the top-left block.
  const double g = 0.7071067811865476;
  struct Case {
    int32_t a, h, v, d;
  };
  for (const Case& c : {Case{200, 0, 0, 0}, Case{100, 40, -20, 8}, Case{255, -255, 255, -255}}) {
    std::vector<int32_t> plane(16, 0);
    // Each band is 2 x 2 in a plane 4 wide, so their first entries lie at 0, 2, 8 and 10.
    plane[0] = c.a, plane[2] = c.h, plane[8] = c.v, plane[10] = c.d;
    const std::vector<uint8_t> pixels = Decode(GreyFile(4, 4, 0, plane));
    ASSERT_EQ(pixels.size(), 16u);
    // Vertical first: low (a, h) with high (v, d); then each row.
    const double t0[2] = {(c.a + c.v) * g, (c.h + c.d) * g}, t1[2] = {(c.a - c.v) * g, (c.h - c.d) * g};
    // The third case overshoots: t0 is 510g and -510g, so the first pixel is 0 and the second 1020
    // * 0.5 = 510, which has to clamp to 255.
    const double expected[4] = {(t0[0] + t0[1]) * g, (t0[0] - t0[1]) * g, (t1[0] + t1[1]) * g,
                                (t1[0] - t1[1]) * g};
    EXPECT_EQ(pixels[0], HwlPixelByte(expected[0]));
    EXPECT_EQ(pixels[1], HwlPixelByte(expected[1]));
    EXPECT_EQ(pixels[4], HwlPixelByte(expected[2]));
    EXPECT_EQ(pixels[5], HwlPixelByte(expected[3]));
    if (c.a == 200 && c.h == 0) {
      EXPECT_EQ(pixels[5], 100);
    }
  }
}

TEST(HwlDecode, ZeroRunsSpanUpToFourTimesTwoToTheValueBits) {
  // 64 x 32, one level: coefficient 1,024 lands in the bottom-left band.
  const int w = 64, h = 32;
  auto file = [&](std::vector<uint8_t> symbols, std::vector<uint32_t> magnitudes) {
    return Decode(WriteHwlFile(w, h, 8, 0, {Stream(std::move(symbols), std::move(magnitudes), 0)}));
  };
  // (3 << 8) + 255 + 1 = 1,024 zeros, then 200.
  const std::vector<uint8_t> run = file({1, 3, 2}, {255, 200});
  // Symbol 0 stands for a single zero and takes no magnitude, so 1,024 of them must equal the one
  // run.
  std::vector<uint8_t> singles(1024, 0);
  singles.push_back(2);
  EXPECT_EQ(run, file(singles, {200}));
  // One less in the magnitude makes 1,023 zeros and puts the 200 one place earlier, so the picture
  // must differ.
  EXPECT_NE(run, file({1, 3, 2}, {254, 200}));
  std::vector<int32_t> plane(w * h, 0);
  plane[1024] = 200;
  EXPECT_EQ(run, Decode(GreyFile(w, h, 0, plane)));
}

TEST(HwlDecode, MagnitudesPackLeastSignificantBitFirst) {
  // Five 3-bit values in two bytes: the third takes bits 6-7 of byte 0 and bit 0 of byte 1.
  const std::vector<uint32_t> values = {1, 2, 5, 3, 6};
  // Symbol 3 marks a negative value, so the fourth magnitude, 3, decodes as -3. The magnitudes end
  // the file, which is why its last two bytes can be checked.
  const std::vector<uint8_t> file = WriteHwlFile(8, 8, 8, 0, {Stream({2, 2, 2, 3, 2}, values, 0, 3)});
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[file.size() - 2], 0b01'010'001);
  EXPECT_EQ(file[file.size() - 1], 0b0'110'011'1);
  std::vector<int32_t> plane(64, 0);
  plane[0] = 1, plane[1] = 2, plane[2] = 5, plane[3] = -3, plane[4] = 6;
  EXPECT_EQ(Decode(file), Decode(GreyFile(8, 8, 0, plane)));
}

TEST(HwlDecode, QuantiserZeroClearsItsBand) {
  std::vector<int32_t> plane(256, 0), approximationOnly(256, 0);
  for (int i = 0; i < 256; ++i) plane[i] = (i * 37) % 41 - 20;
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 4; ++x) approximationOnly[r * 16 + x] = plane[r * 16 + x];
  // 16 x 16, L = 1: entries 0 and 1 are the details, entry 2 the 4 x 4 approximation.
  HwlChannelStream s = CodeCoefficients(plane, 8), t = CodeCoefficients(approximationOnly, 8);
  // The first file has nonzero details wiped out by quantiser 0, the second has zero details to
  // begin with. Equal pixels show that wiped details count as zero for the smoothing rules as
  // well.
  s.table = {0.0, 0.0, 0.5};
  t.table = {1.0, 1.0, 0.5};
  EXPECT_EQ(Decode(WriteHwlFile(16, 16, 8, 1, {s})), Decode(WriteHwlFile(16, 16, 8, 1, {t})));
}

TEST(HwlDecode, OutputRoundsHalvesToEvenAndClamps) {
  // 2.5 tells the rounding rules apart: half up would give 3, half to even gives 2. NaN has to
  // come out as 0.
  const double in[] = {-0.3, 0.5, 1.5, 2.5, 254.6, 300, std::nan("")};
  const uint8_t out[] = {0, 0, 2, 2, 255, 255, 0};
  for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(HwlPixelByte(in[i]), out[i]) << in[i];
}

TEST(HwlDecode, ColourIsStoredBlueGreenRedZero) {
  // Y = 200 * g * g = 100 everywhere, U = V = 0 (empty streams).
  std::vector<int32_t> plane(16, 0);
  // At 4 x 4 with one level the approximation is the top-left 2 x 2, so these four entries set the
  // whole picture.
  plane[0] = plane[1] = plane[4] = plane[5] = 200;
  HwlChannelStream y = CodeCoefficients(plane, 8), none = Stream({}, {}, 0);
  y.table = {1.0, 1.0};
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(WriteHwlFile(4, 4, 24, 0, {y, none, none})));
  ASSERT_TRUE(image.colour());
  ASSERT_EQ(image.pixels.size(), 64u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(image.pixels[4 * i + 0], 100);
    EXPECT_EQ(image.pixels[4 * i + 1], 100);
    EXPECT_EQ(image.pixels[4 * i + 2], 100);
    EXPECT_EQ(image.pixels[4 * i + 3], 0);
  }
  // Pure red difference: R rises, B stays, G falls.
  std::vector<int32_t> red(16, 0);
  red[0] = red[1] = red[4] = red[5] = 40;
  HwlChannelStream v = CodeCoefficients(red, 8);
  v.table = {1.0, 1.0};
  const std::vector<uint8_t> px = Decode(WriteHwlFile(4, 4, 24, 0, {y, none, v}));
  ASSERT_EQ(px.size(), 64u);
  // The difference is 20, so red is 100 + 22.8 = 122.8 and blue stays 100. Green is what remains
  // of the luma: (100 - 36.84 - 11) * 1.694915 = 88.4, where the factor is 1 / 0.59, green's own
  // weight. The products keep the decoder's two steps of g, so rounding agrees.
  const double g = 0.7071067811865476, luma = (200 * g) * g, difference = (40 * g) * g;
  const double r = luma + 1.140251 * difference, b = luma + 2.028398 * 0.0;
  EXPECT_EQ(px[2], HwlPixelByte(r));
  EXPECT_EQ(px[0], 100);
  EXPECT_EQ(px[1], HwlPixelByte((luma - 0.3 * r - 0.11 * b) * 1.694915));
  EXPECT_LT(px[1], 100);
}

TEST(HwlDecode, BadFilesGiveEmptyImagesWithAReason) {
  std::vector<uint8_t> good = GreyFile(32, 32, 1, std::vector<int32_t>(1024, 3));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // Works on a copy, so each bad file differs from the good one in the patched byte alone. Width
  // and height are little-endian at bytes 3 and 5, depth is byte 7, levels byte 8, and the value
  // bits of the three channels start at byte 33.
  auto patched = [&](size_t offset, uint8_t value) {
    std::vector<uint8_t> f = good;
    f[offset] = value;
    return f;
  };
  std::vector<uint8_t> huge = patched(4, 0xff);  // 65,280 x 32 from a file of a few hundred bytes
  std::vector<uint8_t> bigHeader = patched(4, 0xff);
  bigHeader[6] = 0xff;  // 65,280 x 65,312: gigabytes
  const Case cases[] = {
      {"empty", {}},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"16 bits per pixel", patched(7, 16)},
      {"17 levels", patched(8, 17)},
      {"no tables", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"size beyond the data", huge},
      {"size beyond the maximum", bigHeader},
      {"zero value bits", patched(33, 0)},
      {"nine value bits", patched(33, 9)},
  };
  for (const Case& c : cases) {
    std::string error;
    const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(c.file), &error);
    EXPECT_TRUE(image.empty()) << c.what;
    // A refusal must also leave no size behind in the header, not just an empty pixel vector.
    EXPECT_EQ(image.header.width * image.header.height, 0) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // Unused channels of a grey image are not looked at.
  std::string error;
  // Byte 34 holds the second channel's value bits; 99 would be refused in a colour file.
  EXPECT_EQ(Decode(patched(34, 99), &error).size(), 1024u);
  EXPECT_TRUE(error.empty());
}

// The decoder's own limit: pictures beyond 4096 x 4096 pixels are refused even when the file holds
// enough data for them.
TEST(HwlDecode, PicturesBeyondTheSizeLimitAreRefused) {
  std::vector<uint8_t> file = GreyFile(32, 32, 1, std::vector<int32_t>(1024, 3));
  file[3] = 0x04;  // 4100 wide
  file[4] = 0x10;
  file[5] = 0x04;  // and high
  file[6] = 0x10;
  // 4100 * 4100 = 16,810,000 is just over 4096 * 4096 = 16,777,216. The padding keeps the check of
  // size against data from refusing the file first, and the error text confirms which limit spoke.
  file.resize(file.size() + 32 * 1024, 0);
  std::string error;
  EXPECT_TRUE(DecodeHwlImage(std::span<const uint8_t>(file), &error).empty());
  EXPECT_NE(error.find("larger than the engine takes"), std::string::npos) << error;
}

class HwlFiles : public testing::DataDirTest {};

TEST_F(HwlFiles, AreReadThroughTheMemoryFilesAndRefusalsNamed) {
  std::vector<int32_t> plane(64, 0);
  plane[0] = 90;
  const std::vector<uint8_t> good = GreyFile(8, 8, 0, plane);
  std::vector<uint8_t> deep = good;
  deep[7] = 32;
  dir.Write("img/good.hwl", std::string(good.begin(), good.end()));
  dir.Write("img/deep.hwl", std::string(deep.begin(), deep.end()));
  // The name differs from the file on disk in case and in its separator, and must still find it.
  EXPECT_EQ(DecodeHwlImage("IMG\\GOOD.HWL").pixels, Decode(good));
  HwlHeader header;
  ReadHwlHeader("IMG\\GOOD.HWL", header);
  EXPECT_EQ(header.width, 8);
  EXPECT_EQ(header.bitsPerPixel, 8);
  for (const char* name : {"IMG\\DEEP.HWL", "IMG\\MISSING.HWL"}) {
    ::testing::internal::CaptureStderr();
    const HwlImage image = DecodeHwlImage(name);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(image.empty()) << name;
    EXPECT_NE(warning.find(name), std::string::npos) << warning;
    // The search is case-sensitive, so MISSING in the file name does not count: the word has to
    // come from the message, and only for the absent file, not for the one with an unsupported
    // depth.
    EXPECT_EQ(warning.find("missing") != std::string::npos, std::string(name) == "IMG\\MISSING.HWL")
        << warning;
  }
}

TEST(HwlDecode, TruncatedStreamsDecodeWhatTheyHave) {
  const TestPicture picture = MakeTestPicture(64, 32, true);
  std::string error;
  const std::vector<uint8_t> file = EncodeHwlImage(picture.pixels.data(), 64, 32, true, {}, &error);
  ASSERT_FALSE(file.empty()) << error;
  const std::vector<uint8_t> whole = Decode(file);
  ASSERT_EQ(whole.size(), 64u * 32 * 4);
  // The cuts reach from the last byte alone to half the file. Only the size of the result is
  // fixed, not the pixels decoded from what is left.
  for (size_t cut : {file.size() - 1, file.size() * 3 / 4, file.size() / 2}) {
    std::vector<uint8_t> part(file.begin(), file.begin() + cut);
    const std::vector<uint8_t> pixels = Decode(part, &error);
    EXPECT_EQ(pixels.size(), whole.size()) << cut;
  }
  // Counts that promise far more than the file holds stop at its end.
  std::vector<uint8_t> greedy = file;
  // Bytes 9 to 32 are the stream counts of the three channels; all ones makes each as large as it
  // can be.
  for (int i = 9; i < 33; ++i) greedy[i] = 0xff;
  EXPECT_EQ(Decode(greedy).size(), whole.size());
}

TEST(HwlDecode, OddSizesLeaveTheLastRowAndColumnZero) {
  std::vector<int32_t> plane(5 * 3, 0);
  plane[0] = 200;  // approximation 2 x 1
  plane[1] = 200;
  const std::vector<uint8_t> pixels = Decode(GreyFile(5, 3, 0, plane));
  ASSERT_EQ(pixels.size(), 15u);
  // Two pairs across and one down cover 4 x 2 of the 5 x 3 pixels; row 2 and column 4 are left
  // over.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels[2 * 5 + x], 0);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(pixels[y * 5 + 4], 0);
  EXPECT_EQ(pixels[0], 100);
}

}  // namespace
}  // namespace glozmu
