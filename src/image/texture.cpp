/*
 * Brings pictures from several sources to RGBA rows and uploads them as textures. The 2D creators
 * share one path: convert to RGBA, set the alpha, invert the colours if asked, then call
 * UploadTexture2D, which fits the size, sets the sampling state and chooses the storage format.
 * The toon ramp is one-dimensional and uploads itself. Size, depth and compression choices are
 * read from gDisplay at each call, so it must be filled in first. OpenGL copies the pixels during
 * the upload, so the buffers can be freed on return.
 */
#include "image/texture.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/rounding.h"
#include "gl/display_state.h"
#include "gl/window_size.h"

namespace glozmu {

// The sum is an int, so three bytes of 255 do not overflow. The division drops the remainder: 10,
// 20 and 31 give 20.
void RgbToGrey(const uint8_t* source, uint8_t* destination, size_t n) {
  for (size_t i = 0; i < n; ++i, source += 3)
    destination[i] = uint8_t((source[0] + source[1] + source[2]) / 3);
}

void SwapRedBlue(uint8_t* rgba, size_t n) {
  for (size_t i = 0; i < n; ++i, rgba += 4) std::swap(rgba[0], rgba[2]);
}

void GreyToRgba(const uint8_t* grey, uint8_t* destination, size_t n) {
  for (size_t i = 0; i < n; ++i, destination += 4) destination[0] = destination[1] = destination[2] = grey[i];
}

void SetAlpha(uint8_t* rgba, size_t n, uint8_t alpha) {
  for (size_t i = 0; i < n; ++i) rgba[4 * i + 3] = alpha;
}

void InvertRgb(uint8_t* rgba, size_t n) {
  for (size_t i = 0; i < n; ++i, rgba += 4) {
    rgba[0] = uint8_t(255 - rgba[0]);
    rgba[1] = uint8_t(255 - rgba[1]);
    rgba[2] = uint8_t(255 - rgba[2]);
  }
}

// The alpha of 0 is a placeholder that CreateTextureFromPixels overwrites with SetAlpha. The
// buffers must not overlap, because the destination advances faster than the source and would
// overwrite pixels not yet read.
void RgbToRgba(const uint8_t* rgb, uint8_t* destination, size_t n) {
  for (size_t i = 0; i < n; ++i, rgb += 3, destination += 4) {
    destination[0] = rgb[0];
    destination[1] = rgb[1];
    destination[2] = rgb[2];
    destination[3] = 0;
  }
}

void AlphaFromGrey(uint8_t* rgba, const uint8_t* grey, size_t n) {
  for (size_t i = 0; i < n; ++i) rgba[4 * i + 3] = grey[i];
}

GLenum TextureInternalFormat(GLenum format, bool allowCompression) {
  const bool compress = allowCompression && gDisplay.caps.compressionEnabled;
  // Replacing the format here is what lets compression win: it no longer equals GL_RGBA or GL_RGB,
  // so the depth steps below pass it by. Sized formats such as GL_RGBA4 match none of the tests
  // and come out unchanged.
  if (format == GL_RGBA && compress) format = GL_COMPRESSED_RGBA_ARB;
  if (format == GL_RGB && compress) format = GL_COMPRESSED_RGB_ARB;
  if (gDisplay.textureDepth == 1) {
    if (format == GL_RGBA) format = GL_RGBA4;
    if (format == GL_RGB) format = GL_RGB4;
  }
  if (gDisplay.textureDepth == 2) {
    if (format == GL_RGBA) format = GL_RGBA8;
    if (format == GL_RGB) format = GL_RGB8;
  }
  return format;
}

// Magnification has no mipmap variants, so a mipmap filter is reduced to its behaviour within one
// level: GL_NEAREST_MIPMAP_LINEAR gives GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST gives GL_LINEAR.
GLenum MagnificationFilterFor(GLenum minificationFilter) {
  switch (minificationFilter) {
    case GL_NEAREST:
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
      return GL_NEAREST;
    default:
      return GL_LINEAR;
  }
}

GLenum TextureWrapMode(GLenum wrap) {
  return wrap == GL_CLAMP && gDisplay.caps.edgeClampSupported ? GLenum(GL_CLAMP_TO_EDGE) : wrap;
}

GLuint UploadTexture2D(const uint8_t* rgba, int32_t width, int32_t height, GLenum internalFormat,
                       GLenum minificationFilter, GLenum wrap, bool allowCompression) {
  std::vector<uint8_t> scaled;
  // A limit of 0 turns the size check off.
  const int32_t limit = gDisplay.caps.maxTextureSize;
  if (limit > 0 && (width > limit || height > limit)) {
    // Both sides become the limit, even when only one was too large.
    scaled.resize(size_t(limit) * limit * 4);
    // With a limit of 256, a 512 x 128 picture becomes 256 x 256. Texture coordinates from 0 to 1
    // still span the whole picture, so its proportions on screen do not change.
    gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, rgba, limit, limit, GL_UNSIGNED_BYTE,
                  scaled.data());
    // From here on rgba points into scaled, which is declared at function level so that it lives
    // until the upload is done.
    rgba = scaled.data();
    width = height = limit;
  }
  // This is context state and stays at 1 after the return.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLenum wrapMode = TextureWrapMode(wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrapMode));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrapMode));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(MagnificationFilterFor(minificationFilter)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minificationFilter));
  const GLenum format = TextureInternalFormat(internalFormat, allowCompression);
  // A plain filter needs level 0 alone. A mipmap filter needs the full chain, since a texture with
  // missing levels is incomplete and would not be sampled. If a side is zero no mipmaps are built,
  // but the new name is still returned.
  if (minificationFilter == GL_NEAREST || minificationFilter == GL_LINEAR)
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  else if (width > 0 && height > 0)
    gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return texture;
}

namespace {

// A decoded picture as red, green, blue, 0 rows.
std::vector<uint8_t> HwlToRgba(HwlImage& image) {
  const size_t n = size_t(image.header.width) * image.header.height;
  if (image.colour()) {
    // Takes the pixels out of the image, leaving its header for the callers to read. The resize
    // pads short data with zeros, so the swap stays within the buffer.
    std::vector<uint8_t> rgba = std::move(image.pixels);
    rgba.resize(n * 4);
    SwapRedBlue(rgba.data(), n);
    return rgba;
  }
  std::vector<uint8_t> rgba(n * 4, 0);
  // Grey data shorter than the header promises is not read, and the picture stays black.
  if (image.pixels.size() >= n) GreyToRgba(image.pixels.data(), rgba.data(), n);
  return rgba;
}

}  // namespace

// The image is taken by value because HwlToRgba may move its pixels away.
GLuint CreateTextureFromHwlImage(HwlImage image, GLenum internalFormat, GLenum minificationFilter,
                                 GLenum wrap, uint8_t alpha, bool invert, bool allowCompression) {
  std::vector<uint8_t> rgba = HwlToRgba(image);
  const size_t n = rgba.size() / 4;
  // HwlToRgba does not provide a usable alpha, so it must be set before the upload.
  SetAlpha(rgba.data(), n, alpha);
  if (invert) InvertRgb(rgba.data(), n);
  return UploadTexture2D(rgba.data(), image.header.width, image.header.height, internalFormat,
                         minificationFilter, wrap, allowCompression);
}

GLuint CreateTextureFromHwl(std::string_view name, GLenum internalFormat, GLenum minificationFilter,
                            GLenum wrap, uint8_t alpha, bool invert, bool allowCompression) {
  return CreateTextureFromHwlImage(DecodeHwlImage(name), internalFormat, minificationFilter, wrap, alpha,
                                   invert, allowCompression);
}

GLuint CreateTextureFromHwlImages(HwlImage colour, const HwlImage& alpha, std::string_view alphaName,
                                  GLenum internalFormat, GLenum minificationFilter, GLenum wrap, bool invert,
                                  bool allowCompression) {
  const int32_t width = colour.header.width, height = colour.header.height;
  std::vector<uint8_t> rgba = HwlToRgba(colour);
  const size_t n = rgba.size() / 4;
  // Opaque alpha goes in first, so a refused alpha picture needs no further work.
  SetAlpha(rgba.data(), n, 255);
  // An alpha picture of another size or with colour would be read past its end or as garbage.
  const bool usable =
      !alpha.empty() && !alpha.colour() && alpha.header.width == width && alpha.header.height == height;
  // The warning prints the name with an explicit length because a string_view need not end in a
  // null character.
  if (usable)
    AlphaFromGrey(rgba.data(), alpha.pixels.data(), n);
  else
    std::fprintf(stderr, "glozmu: alpha image %.*s is not a grey image of %dx%d; using opaque alpha\n",
                 int(alphaName.size()), alphaName.data(), width, height);
  if (invert) InvertRgb(rgba.data(), n);
  return UploadTexture2D(rgba.data(), width, height, internalFormat, minificationFilter, wrap,
                         allowCompression);
}

GLuint CreateTextureFromHwlWithAlpha(std::string_view name, std::string_view alphaName, GLenum internalFormat,
                                     GLenum minificationFilter, GLenum wrap, bool invert,
                                     bool allowCompression) {
  if (alphaName.empty())
    return CreateTextureFromHwl(name, internalFormat, minificationFilter, wrap, 255, invert,
                                allowCompression);
  HwlImage colour = DecodeHwlImage(name);
  const HwlImage alpha = DecodeHwlImage(alphaName);
  return CreateTextureFromHwlImages(std::move(colour), alpha, alphaName, internalFormat, minificationFilter,
                                    wrap, invert, allowCompression);
}

GLuint CreateTextureFromPixels(uint8_t* pixels, uint32_t width, uint32_t height, GLenum internalFormat,
                               GLenum minificationFilter, GLenum wrap, uint8_t alpha, bool sourceIsRgb,
                               bool invert, bool allowCompression) {
  // Widened to size_t before multiplying, so on a 64-bit build the product of two 32-bit sides
  // cannot overflow.
  const size_t n = size_t(width) * height;
  std::vector<uint8_t> copy;
  uint8_t* rgba = pixels;
  if (sourceIsRgb) {
    copy.resize(n * 4);
    // With no pixels the source pointer is left alone, so an empty canvas may pass null.
    if (n > 0) RgbToRgba(pixels, copy.data(), n);
    rgba = copy.data();
  }
  // Memory buffers are red first already: no swap.
  SetAlpha(rgba, n, alpha);
  if (invert) InvertRgb(rgba, n);
  return UploadTexture2D(rgba, int32_t(width), int32_t(height), internalFormat, minificationFilter, wrap,
                         allowCompression);
}

GLuint CreateToonRampTexture(float red, float green, float blue) {
  uint8_t ramp[64 * 4];
  const float colour[3] = {red, green, blue};
  for (int i = 0; i < 64; ++i) {
    // Four bands of 16, 16, 24 and 8 texels. A component of 0.5 gives 0, 50, 115 and 127, as the
    // fraction of 127.5 is cut off. Components must lie in 0..1, since the byte conversion does
    // not clamp.
    const double scale = i < 16 ? 0 : i < 32 ? 100 : i < 56 ? 230 : 255;
    for (int c = 0; c < 3; ++c) ramp[4 * i + c] = uint8_t(Trunc(double(colour[c]) * scale));
    ramp[4 * i + 3] = 255;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_1D, texture);
  // Clamping keeps a coordinate of 1 in the brightest band; repeating would wrap it round to the
  // black one.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S,
                  gDisplay.caps.edgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP);
  // Nearest filtering keeps the band edges hard, where linear filtering would blend them into a
  // gradient.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp);
  return texture;
}

void AutomaticCanvasSize(int32_t& width, int32_t& height) {
  const int32_t limit = gDisplay.caps.maxTextureSize;
  if (gDisplay.windowed) {
    width = height = limit;
    return;
  }
  const int64_t windowWidth = CurrentWindowWidth(), windowHeight = CurrentWindowHeight();
  // A 1920 x 1080 window gives 2048 x 2048, and with a limit of 1024 both sides drop to 1024. The
  // sides are 64-bit so that doubling cannot overflow before the limit is applied.
  int64_t w = 256, h = 128;
  while (w < windowWidth) w *= 2;
  while (h < windowHeight) h *= 2;
  width = int32_t(std::min<int64_t>(w, limit));
  height = int32_t(std::min<int64_t>(h, limit));
}

}  // namespace glozmu
