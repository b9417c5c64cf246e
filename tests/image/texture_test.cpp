/*
 * Checks the path from raw or decoded pixels to an OpenGL texture: the in-place pixel helpers, the
 * choice of internal format, filter and wrap mode, and the upload itself. The first two groups
 * compare plain return values and buffers. The TextureUpload tests create textures and read
 * parameters and texels back through the current binding, relying on each creating function to
 * leave its new texture bound. Format and size choices depend on the global gDisplay, which the
 * fixtures reset after each test.
 */
#include "image/texture.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl/display_state.h"
#include "hwl/hwl_encoder.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

TEST(PixelHelpers, ConvertInPlaceAndBetweenLayouts) {
  const uint8_t rgb[] = {10, 20, 31, 255, 255, 254};
  uint8_t grey[2];
  // Grey is the plain mean, rounded down: (10 + 20 + 31) / 3 = 20.33 gives 20, and 764 / 3 =
  // 254.67 gives 254. The steps below reuse both buffers, so their order matters.
  RgbToGrey(rgb, grey, 2);
  EXPECT_EQ(grey[0], 20);
  EXPECT_EQ(grey[1], 254);

  uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapRedBlue(rgba, 2);
  EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
  // Only the colour bytes are inverted, for example 255 - 3 = 252; the alpha values 4 and 8 stay.
  InvertRgb(rgba, 2);
  EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{252, 253, 254, 4, 248, 249, 250, 8}));
  SetAlpha(rgba, 2, 77);
  EXPECT_EQ(rgba[3], 77);
  EXPECT_EQ(rgba[7], 77);
  AlphaFromGrey(rgba, grey, 2);
  EXPECT_EQ(rgba[3], 20);
  EXPECT_EQ(rgba[7], 254);
  // The grey value goes into the alpha byte as well, so a caller that wants another alpha has to
  // set it afterwards.
  GreyToRgba(grey, rgba, 2);
  EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{20, 20, 20, 20, 254, 254, 254, 254}));
  // The alpha bytes held 20 and 254 before this call, so the zeros show that RgbToRgba writes
  // them. The result is fully transparent until an alpha is set.
  RgbToRgba(rgb, rgba, 2);
  EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{10, 20, 31, 0, 255, 255, 254, 0}));
}

class TextureQuality : public ::testing::Test {
 protected:
  void TearDown() override { ResetDisplayState(); }
};

TEST_F(TextureQuality, CompressionWinsOverDepthAndSizedFormatsPass) {
  struct Case {
    GLenum format;
    bool allow, enabled;
    int32_t depth;
    GLenum expected;
  };
  // Compression needs both the caller's permission and the display's setting. If either is
  // missing, depth 1 picks the 4-bit format, depth 2 the 8-bit one, and depth 0 leaves the format
  // unsized. A format that is already sized, such as GL_RGB4, passes through whatever the
  // settings.
  const Case cases[] = {
      {GL_RGB, true, true, 2, GL_COMPRESSED_RGB_ARB},
      {GL_RGBA, true, true, 1, GL_COMPRESSED_RGBA_ARB},
      {GL_RGBA, false, true, 1, GL_RGBA4},
      {GL_RGB, true, false, 1, GL_RGB4},
      {GL_RGBA, false, false, 2, GL_RGBA8},
      {GL_RGB, false, false, 2, GL_RGB8},
      {GL_RGBA, false, false, 0, GL_RGBA},
      {GL_RGB4, true, true, 2, GL_RGB4},
      {GL_RGBA8, true, true, 1, GL_RGBA8},
  };
  for (const Case& c : cases) {
    gDisplay.caps.compressionEnabled = c.enabled;
    gDisplay.textureDepth = c.depth;
    EXPECT_EQ(TextureInternalFormat(c.format, c.allow), c.expected) << c.format << " depth " << c.depth;
  }
  // OpenGL accepts only GL_NEAREST and GL_LINEAR for magnification, so the part of the name before
  // MIPMAP decides: GL_NEAREST_MIPMAP_LINEAR becomes GL_NEAREST.
  const GLenum nearest[] = {GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR};
  for (GLenum f : nearest) EXPECT_EQ(MagnificationFilterFor(f), GLenum(GL_NEAREST));
  for (GLenum f : {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_NEAREST})
    EXPECT_EQ(MagnificationFilterFor(f), GLenum(GL_LINEAR));
  // Without edge clamping, GL_CLAMP is passed on as it is, so the wrap mode stays valid on
  // displays lacking the extension.
  gDisplay.caps.edgeClampSupported = false;
  EXPECT_EQ(TextureWrapMode(GL_CLAMP), GLenum(GL_CLAMP));
  gDisplay.caps.edgeClampSupported = true;
  EXPECT_EQ(TextureWrapMode(GL_CLAMP), GLenum(GL_CLAMP_TO_EDGE));
  EXPECT_EQ(TextureWrapMode(GL_REPEAT), GLenum(GL_REPEAT));
}

class TextureUpload : public testing::GlTest {
 protected:
  void TearDown() override { ResetDisplayState(); }
  static GLint Parameter(GLenum target, GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
  }
  static GLint Level(GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
  }
  // The count is in texels and must cover the whole level 0 of the bound texture, because
  // glGetTexImage writes the complete level into the buffer.
  static std::vector<uint8_t> Texels(GLenum target, size_t count) {
    std::vector<uint8_t> texels(count * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }
};

TEST_F(TextureUpload, OversizePicturesBecomeSquaresOfTheLimit) {
  gDisplay.caps.maxTextureSize = 512;
  const std::vector<uint8_t> pixels(1024 * 512 * 4, 90);
  // One side over the limit is enough to make both sides 512, so the 2:1 shape is lost. The 512 x
  // 256 upload below fits and keeps its size.
  UploadTexture2D(pixels.data(), 1024, 512, GL_RGBA, GL_LINEAR, GL_REPEAT, false);
  EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 512);
  EXPECT_EQ(Level(0, GL_TEXTURE_HEIGHT), 512);
  // Byte 4000 is the red value of texel 1000.
  EXPECT_EQ(Texels(GL_TEXTURE_2D, 512 * 512)[4000], 90);
  UploadTexture2D(pixels.data(), 512, 256, GL_RGBA, GL_LINEAR, GL_REPEAT, false);
  EXPECT_EQ(Level(0, GL_TEXTURE_HEIGHT), 256);
}

TEST_F(TextureUpload, FiltersWrapAndMipmaps) {
  const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
  struct Case {
    GLenum minFilter, wrap;
    bool edgeClamp;
    GLint mag, wrapSet;
    bool mipmaps;
  };
  // The mipmap filters must come with a level 1, which is 8 wide for a 16 x 16 picture. With the
  // other two filters no further level is built, and its width reads as 0.
  const Case cases[] = {
      {GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP, true, GL_LINEAR, GL_CLAMP_TO_EDGE, true},
      {GL_NEAREST_MIPMAP_LINEAR, GL_CLAMP, false, GL_NEAREST, GL_CLAMP, true},
      {GL_LINEAR, GL_REPEAT, true, GL_LINEAR, GL_REPEAT, false},
      {GL_NEAREST, GL_REPEAT, false, GL_NEAREST, GL_REPEAT, false},
  };
  for (const Case& c : cases) {
    gDisplay.caps.edgeClampSupported = c.edgeClamp;
    const GLuint texture = UploadTexture2D(pixels.data(), 16, 16, GL_RGBA, c.minFilter, c.wrap, false);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);
    EXPECT_EQ(Parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GLint(c.minFilter));
    EXPECT_EQ(Parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), c.mag);
    EXPECT_EQ(Parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), c.wrapSet);
    EXPECT_EQ(Parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), c.wrapSet);
    EXPECT_EQ(Level(1, GL_TEXTURE_WIDTH), c.mipmaps ? 8 : 0) << c.minFilter;
  }
  // A depth of 1 turns the unsized GL_RGBA into GL_RGBA4.
  gDisplay.textureDepth = 1;
  UploadTexture2D(pixels.data(), 16, 16, GL_RGBA, GL_LINEAR, GL_REPEAT, false);
  EXPECT_EQ(Level(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA4);
}

// Runs pixels through the encoder and decoder to get a real HwlImage. The colour test still allows
// a difference of 2 per channel at quality 100, so do not expect exact colours from it.
HwlImage Decoded(std::vector<uint8_t> pixels, int w, int h, bool colour) {
  HwlEncodeOptions options;
  options.quality = 100;
  const std::vector<uint8_t> file = EncodeHwlImage(pixels.data(), w, h, colour, options, nullptr);
  return DecodeHwlImage(std::span<const uint8_t>(file));
}

TEST_F(TextureUpload, GreyImagesSpreadOverRgbWithTheAlphaGiven) {
  const HwlImage grey = Decoded(std::vector<uint8_t>(16 * 16, 120), 16, 16, false);
  ASSERT_FALSE(grey.empty());
  CreateTextureFromHwlImage(grey, GL_RGBA, GL_NEAREST, GL_REPEAT, 77, false, false);
  const std::vector<uint8_t> texels = Texels(GL_TEXTURE_2D, 256);
  EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4),
            (std::vector<uint8_t>{120, 120, 120, 77}));
  // The same image inverted: 255 - 120 = 135.
  CreateTextureFromHwlImage(grey, GL_RGBA, GL_NEAREST, GL_REPEAT, 255, true, false);
  EXPECT_EQ(Texels(GL_TEXTURE_2D, 256)[0], 255 - 120);
}

TEST_F(TextureUpload, ColourImagesComeOutRedFirst) {
  std::vector<uint8_t> rgb;
  // Red and blue are far apart, so swapped channels would miss the tolerance of 2 by a wide
  // margin.
  for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {200, 100, 30});
  const HwlImage colour = Decoded(rgb, 16, 16, true);
  CreateTextureFromHwlImage(colour, GL_RGBA, GL_NEAREST, GL_REPEAT, 255, false, false);
  const std::vector<uint8_t> texels = Texels(GL_TEXTURE_2D, 256);
  EXPECT_NEAR(texels[0], 200, 2);
  EXPECT_NEAR(texels[1], 100, 2);
  EXPECT_NEAR(texels[2], 30, 2);
  EXPECT_EQ(texels[3], 255);
}

TEST_F(TextureUpload, AlphaImagesMustBeGreyAndOfTheSameSize) {
  std::vector<uint8_t> rgb(16 * 16 * 3, 90);
  const HwlImage colour = Decoded(rgb, 16, 16, true);
  const HwlImage alpha = Decoded(std::vector<uint8_t>(16 * 16, 60), 16, 16, false);
  const HwlImage smaller = Decoded(std::vector<uint8_t>(8 * 8, 60), 8, 8, false);
  struct Case {
    const HwlImage& alpha;
    uint8_t expected;
  };
  // Only the first alpha image is used. One of another size, one in colour and an empty one are
  // each ignored: the texture is still made from the colour picture, with an alpha of 255.
  for (const Case& c : {Case{alpha, 60}, Case{smaller, 255}, Case{colour, 255}, Case{HwlImage{}, 255}}) {
    CreateTextureFromHwlImages(colour, c.alpha, "A.HWL", GL_RGBA, GL_NEAREST, GL_REPEAT, false, false);
    EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(Texels(GL_TEXTURE_2D, 256)[3], c.expected);
  }
}

TEST_F(TextureUpload, PixelsFromMemory) {
  // RGB sources are copied; RGBA buffers take the alpha and inversion in place.
  std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const std::vector<uint8_t> original = rgb;
  CreateTextureFromPixels(rgb.data(), 2, 2, GL_RGBA, GL_NEAREST, GL_CLAMP, 128, true, true, false);
  EXPECT_EQ(rgb, original);
  // Each colour byte is inverted, so 10 becomes 245, and the alpha of 128 is added as a fourth
  // byte per texel.
  EXPECT_EQ(Texels(GL_TEXTURE_2D, 4), (std::vector<uint8_t>{245, 235, 225, 128, 215, 205, 195, 128, 185, 175,
                                                            165, 128, 155, 145, 135, 128}));
  std::vector<uint8_t> rgba(4 * 4, 7);
  CreateTextureFromPixels(rgba.data(), 2, 2, GL_RGBA, GL_NEAREST, GL_CLAMP, 9, false, false, false);
  // The caller's own buffer has changed, so it has to be writable and should not be reused as if
  // it were untouched.
  EXPECT_EQ(rgba[3], 9);
  EXPECT_EQ(rgba[0], 7);
}

TEST_F(TextureUpload, ToonRampSteps) {
  gDisplay.caps.edgeClampSupported = true;
  const GLuint texture = CreateToonRampTexture(1.0f, 0.5f, 0.0f);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
  EXPECT_EQ(GLuint(bound), texture);
  EXPECT_EQ(Parameter(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Parameter(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  const std::vector<uint8_t> texels = Texels(GL_TEXTURE_1D, 64);
  auto texel = [&](int i) {
    return std::vector<uint8_t>(texels.begin() + 4 * i, texels.begin() + 4 * i + 4);
  };
  // The ramp has 64 texels in four bands starting at 0, 16, 32 and 56, and both ends of each band
  // are checked. The band levels 0, 100, 230 and 255 are multiplied by the colour and rounded
  // down: with green at 0.5, 230 gives 115 and 255 gives 127.
  for (int i : {0, 15}) EXPECT_EQ(texel(i), (std::vector<uint8_t>{0, 0, 0, 255}));
  for (int i : {16, 31}) EXPECT_EQ(texel(i), (std::vector<uint8_t>{100, 50, 0, 255}));
  for (int i : {32, 55}) EXPECT_EQ(texel(i), (std::vector<uint8_t>{230, 115, 0, 255}));
  for (int i : {56, 63}) EXPECT_EQ(texel(i), (std::vector<uint8_t>{255, 127, 0, 255}));
}

}  // namespace
}  // namespace glozmu
