#include "render/texture_updates.h"

#include <algorithm>

#include "gl/display_state.h"

namespace glozmu {
namespace {

bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void UploadTextureRect(const void* pixels, int32_t width, int32_t height, GLuint texture) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  width = std::min(width, gDisplay.caps.maxTextureSize);
  height = std::min(height, gDisplay.caps.maxTextureSize);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void CopyScreenToTexture(int32_t x, int32_t y, int32_t width, int32_t height, GLuint texture) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  width = std::min(width, gDisplay.caps.maxTextureSize);
  height = std::min(height, gDisplay.caps.maxTextureSize);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, width, height);
}

void AverageShifted(std::span<const uint32_t> first, std::span<const uint32_t> second,
                    std::span<uint32_t> destination, int32_t width, int32_t height, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2) {
  if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return;
  const size_t count = size_t(width) * size_t(height);
  if (first.size() < count || second.size() < count || destination.size() < count) return;
  // Every processor the engine ever ran on took the paired-pixel path, whose lanes drop the top
  // bit of alpha too; this mask gives its exact bytes one pixel at a time. The single-pixel rule
  // (0xFEFEFEFF) only differs in alpha, which no user of the result reads.
  constexpr uint32_t kMask = 0x7EFEFEFFu;
  const uint32_t wrapX = uint32_t(width - 1);
  const uint32_t wrapY = uint32_t(height - 1);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* rowA = first.data() + size_t((uint32_t(y) + uint32_t(y1)) & wrapY) * size_t(width);
    const uint32_t* rowB = second.data() + size_t((uint32_t(y) + uint32_t(y2)) & wrapY) * size_t(width);
    uint32_t* out = destination.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t a = rowA[(uint32_t(x) + uint32_t(x1)) & wrapX];
      const uint32_t b = rowB[(uint32_t(x) + uint32_t(x2)) & wrapX];
      out[x] = ((a & kMask) + (b & kMask)) >> 1;
    }
  }
}

}  // namespace glozmu
