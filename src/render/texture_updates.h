// Run-time changes to existing textures: pixels from memory, a rectangle of the frame buffer, and the
// shifted average of two images that animates bump maps. Every rectangle is limited to the maximum
// texture size; the textures themselves must already be large enough.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <span>

namespace glozmu {

// Replaces the top-left width x height texels of the texture with RGBA bytes, rows packed.
void UploadTextureRect(const void* pixels, int32_t width, int32_t height, GLuint texture);

// Copies the frame-buffer rectangle at (x, y) into the texture at the same texel offset.
void CopyScreenToTexture(int32_t x, int32_t y, int32_t width, int32_t height, GLuint texture);

// destination[y][x] = average of first[(y + y1) & (h - 1)][(x + x1) & (w - 1)] and
// second[(y + y2) & (h - 1)][(x + x2) & (w - 1)], pixels as little-endian RGBA words.
// Red is exact, green and blue lose their lowest bits before the sum, alpha keeps the
// paired-pixel rule: ((a & 0x7E) + (b & 0x7E)) >> 1. Width and height are powers of two; images
// smaller than width x height (or sizes that are not) leave the destination untouched.
void AverageShifted(std::span<const uint32_t> first, std::span<const uint32_t> second,
                    std::span<uint32_t> destination, int32_t width, int32_t height, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2);

}  // namespace glozmu
