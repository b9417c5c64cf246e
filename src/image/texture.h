// Every OpenGL texture of a production is made here, once, during loading: from .hwl images, from a
// colour image plus a grey alpha image, from pixel buffers in memory, and the toon-shading ramp.
// The texture quality choices (size limit, compression, 16/32-bit formats, edge clamp) are applied
// in one place, UploadTexture2D. All creators return the new name and leave it bound.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hwl/hwl_image.h"

namespace glozmu {

// Byte-level pixel helpers over n pixels (RGBA 4 bytes, RGB 3, grey 1); in place unless a
// destination is named.
void RgbToGrey(const uint8_t* source, uint8_t* destination, size_t n);  // (r + g + b) div 3
void SwapRedBlue(uint8_t* rgba, size_t n);
void GreyToRgba(const uint8_t* grey, uint8_t* destination, size_t n);  // byte 3 not written
void SetAlpha(uint8_t* rgba, size_t n, uint8_t alpha);
void InvertRgb(uint8_t* rgba, size_t n);                             // alpha kept
void RgbToRgba(const uint8_t* rgb, uint8_t* destination, size_t n);  // alpha 0
void AlphaFromGrey(uint8_t* rgba, const uint8_t* grey, size_t n);

// The quality policy, from gDisplay: compression (when the creator allows it) wins over
// the depth choice; the depth choice maps the generic formats to sized ones.
GLenum TextureInternalFormat(GLenum format, bool allowCompression);
GLenum MagnificationFilterFor(GLenum minificationFilter);
GLenum TextureWrapMode(GLenum wrap);  // GL_CLAMP means clamp-to-edge where the driver has it

// Uploads RGBA rows to a new GL_TEXTURE_2D. Larger than gDisplay.caps.maxTextureSize on either side: the
// picture is squashed to a square of that size first. Mipmapping filters build mipmaps with GLU.
GLuint UploadTexture2D(const uint8_t* rgba, int32_t width, int32_t height, GLenum internalFormat,
                       GLenum minificationFilter, GLenum wrap, bool allowCompression);

// A decoded picture (grey or B, G, R, 0) as a texture with the given alpha.
GLuint CreateTextureFromHwlImage(HwlImage image, GLenum internalFormat, GLenum minificationFilter,
                                 GLenum wrap, uint8_t alpha, bool invert, bool allowCompression);
GLuint CreateTextureFromHwl(std::string_view name, GLenum internalFormat, GLenum minificationFilter,
                            GLenum wrap, uint8_t alpha, bool invert, bool allowCompression);
// The alpha image must be grey and of the colour image's size; otherwise it is not used (alpha 255)
// and a warning names it. An empty alphaName is the plain form with alpha 255.
GLuint CreateTextureFromHwlImages(HwlImage colour, const HwlImage& alpha, std::string_view alphaName,
                                  GLenum internalFormat, GLenum minificationFilter, GLenum wrap, bool invert,
                                  bool allowCompression);
GLuint CreateTextureFromHwlWithAlpha(std::string_view name, std::string_view alphaName, GLenum internalFormat,
                                     GLenum minificationFilter, GLenum wrap, bool invert,
                                     bool allowCompression);

// From memory: RGB rows (sourceIsRgb, copied first) or the caller's RGBA rows, which get the alpha
// and the inversion in place.
GLuint CreateTextureFromPixels(uint8_t* pixels, uint32_t width, uint32_t height, GLenum internalFormat,
                               GLenum minificationFilter, GLenum wrap, uint8_t alpha, bool sourceIsRgb,
                               bool invert, bool allowCompression);

// 64-texel GL_TEXTURE_1D ramp for toon shading: black, then the colour at 100, 230 and 255.
GLuint CreateToonRampTexture(float red, float green, float blue);

// Size of a canvas that the frame buffer is grabbed into: in a window the largest texture; full
// screen the smallest powers of two from 256 x 128 that cover the window; each side at most the
// largest texture.
void AutomaticCanvasSize(int32_t& width, int32_t& height);

}  // namespace glozmu
