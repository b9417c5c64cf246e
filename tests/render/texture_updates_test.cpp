/*
 * Checks two kinds of work: averaging two shifted, wrapping images into a third, and filling part
 * of a GL texture from the screen or from memory. The averaging tests run on plain vectors with
 * pixels whose results can be worked out by hand. The texture tests need the fixture's GL context:
 * they paint or upload red, read the texture back and look at which texels turned red. One of them
 * lowers the global texture size limit, which teardown puts back.
 */
#include "render/texture_updates.h"

#include <gtest/gtest.h>

#include <vector>

#include "gl/display_state.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

// Red sits in the lowest byte and alpha in the highest, so Pixel(1, 2, 0, 0) is 0x0201. Values are
// not masked: one above 0xFF would spill into the next channel.
uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

TEST(AverageShifted, ChannelRules) {
  // Red exact, green and blue with their lowest bits dropped first, alpha as the paired-pixel
  // path gives it: ((a & 0x7E) + (b & 0x7E)) >> 1.
  const struct {
    // Worked for the last row's alpha: 0xC4 & 0x7E is 0x44, 0x42 & 0x7E is 0x42, their sum 0x86
    // halves to 0x43. In the first row red gives (0xFF + 0x01) / 2 = 0x80, while green loses its
    // low bits first and gives 0xFE / 2 = 0x7F.
    uint32_t a, b, want;
  } cases[] = {
      {Pixel(0xFF, 0xFF, 0x00, 0x00), Pixel(0x01, 0x01, 0x00, 0x00), Pixel(0x80, 0x7F, 0x00, 0x00)},
      {Pixel(0x00, 0x00, 0xFF, 0x00), Pixel(0x00, 0x00, 0x01, 0x00), Pixel(0x00, 0x00, 0x7F, 0x00)},
      {Pixel(0x03, 0x03, 0x03, 0x03), Pixel(0x00, 0x00, 0x00, 0x00), Pixel(0x01, 0x01, 0x01, 0x01)},
      {Pixel(0, 0, 0, 0xFF), Pixel(0, 0, 0, 0xFF), Pixel(0, 0, 0, 0x7E)},
      {Pixel(0, 0, 0, 0x80), Pixel(0, 0, 0, 0x00), Pixel(0, 0, 0, 0x00)},
      {Pixel(0, 0, 0, 0xC4), Pixel(0, 0, 0, 0x42), Pixel(0, 0, 0, 0x43)},
  };
  for (const auto& c : cases) {
    const std::vector<uint32_t> first(4, c.a), second(4, c.b);
    // The filler is no expected result, so a pixel left unwritten fails the comparison.
    std::vector<uint32_t> out(4, 0xDEADBEEF);
    AverageShifted(first, second, out, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(out, std::vector<uint32_t>(4, c.want)) << std::hex << c.a << " " << c.b;
  }
}

TEST(AverageShifted, ItselfKeepsRedAndDropsLowBits) {
  std::vector<uint32_t> image(16 * 8);
  // An odd factor modulo 2^32 gives 128 different pixels, so reading from a wrong offset shows up.
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint32_t(i * 2654435761u);
  std::vector<uint32_t> out(image.size());
  AverageShifted(image, image, out, 16, 8, 3, -2, 3, -2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t source = image[((y - 2) & 7) * 16 + ((x + 3) & 15)];
      // Averaging a value with itself returns it, less the bits masked off beforehand: none for
      // red, bit 0 for green and blue, bits 0 and 7 for alpha.
      EXPECT_EQ(out[y * 16 + x], source & 0x7EFEFEFFu) << x << "," << y;
    }
}

TEST(AverageShifted, OffsetsWrapAround) {
  // Width 256, x1 = -1: column 0 reads column 255; y2 = 5 on height 4 reads row (y + 1) & 3.
  std::vector<uint32_t> first(256 * 4), zero(256 * 4, 0), out(256 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) first[y * 256 + x] = Pixel(x & 0xFE, y * 2, 0, 0);
  AverageShifted(first, zero, out, 256, 4, -1, 0, 0, 5);
  EXPECT_EQ(out[0], Pixel(0x7F, 0, 0, 0));
  EXPECT_EQ(out[1], Pixel(0, 0, 0, 0));
  // Column 11 reads column 10 and row 3 stays row 3; averaged with zero, red 10 becomes 5 and
  // green 6 becomes 3.
  EXPECT_EQ(out[256 * 3 + 11], Pixel(5, 3, 0, 0));
  // Second image shifted: only its rows move.
  std::vector<uint32_t> rows(256 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) rows[y * 256 + x] = Pixel(y * 2, 0, 0, 0);
  AverageShifted(zero, rows, out, 256, 4, 0, 0, 7, 5);
  // Row 0 reads row 5 & 3 = 1, whose red 2 halves to 1; row 3 reads row 8 & 3 = 0.
  EXPECT_EQ(out[0], Pixel(1, 0, 0, 0));
  EXPECT_EQ(out[256 * 3], Pixel(0, 0, 0, 0));
}

TEST(AverageShifted, BadSizesLeaveTheDestination) {
  std::vector<uint32_t> image(12, 0x01010101), out(12, 7);
  AverageShifted(image, image, out, 3, 4, 0, 0, 0, 0);  // not a power of two
  AverageShifted(image, image, out, 4, 4, 0, 0, 0, 0);  // more pixels than the images hold
  AverageShifted(image, image, out, 0, 4, 0, 0, 0, 0);
  EXPECT_EQ(out, std::vector<uint32_t>(12, 7));
}

class TextureUpdatesTest : public testing::GlTest {
 protected:
  void TearDown() override { gDisplay.caps.maxTextureSize = 2048; }

  // Red texels along the first row and along the first column.
  std::pair<int, int> RedExtent(GLuint texture, int size) {
    // Four values a texel, so the step along a row is 4 and along a column size * 4. Red texels
    // are counted wherever they lie, not as an unbroken run.
    const auto texels = testing::ReadTexture(texture, size, size);
    int across = 0, up = 0;
    for (int i = 0; i < size; ++i) {
      across += texels[size_t(i) * 4] == 255;
      up += texels[size_t(i) * size * 4] == 255;
    }
    return {across, up};
  }
};

TEST_F(TextureUpdatesTest, RectanglesAreLimitedToTheTextureSize) {
  gDisplay.caps.maxTextureSize = 4;
  const GLuint copied = testing::MakeTexture(8, 8);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  CopyScreenToTexture(0, 0, 8, 6, copied);
  EXPECT_EQ(RedExtent(copied, 8), std::make_pair(4, 4));

  const GLuint uploaded = testing::MakeTexture(8, 8);
  const std::vector<uint32_t> red(8 * 8, Pixel(255, 0, 0, 255));
  UploadTextureRect(red.data(), 8, 3, uploaded);
  // Only the width 8 exceeds the limit of 4; the height 3 is kept.
  EXPECT_EQ(RedExtent(uploaded, 8), std::make_pair(4, 3));
  glDeleteTextures(1, &copied);
  glDeleteTextures(1, &uploaded);
}

TEST_F(TextureUpdatesTest, ScreenRectangleLandsAtTheSameOffset) {
  const GLuint texture = testing::MakeTexture(16, 16);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // The scissor confines the clear to columns 4 and 5 of rows 6 and 7.
  glScissor(4, 6, 2, 2);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  CopyScreenToTexture(4, 6, 8, 8, texture);
  const auto texels = testing::ReadTexture(texture, 16, 16);
  EXPECT_EQ(texels[(6 * 16 + 4) * 4], 255);
  EXPECT_EQ(texels[(7 * 16 + 5) * 4], 255);
  // The texel diagonally past the red square, still inside the copied rectangle.
  EXPECT_EQ(texels[(8 * 16 + 6) * 4], 0);
  EXPECT_EQ(texels[0], 0);
  glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace glozmu
