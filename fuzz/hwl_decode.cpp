// Wavelet image decoding of arbitrary bytes: never crashes, never reads outside the input, and a
// picture it accepts has exactly the size its header promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "hwl/hwl_image.h"

namespace {

// A few run symbols fill a picture of millions of pixels, and decoding one takes milliseconds
// without reaching anything a small picture does not: pictures above this are left out, any shape
// of this many pixels is tried. Those beyond the decoder's own limit still go in: it refuses them
// at once (and the limit has its unit test).
constexpr uint64_t kLargestPicture = 32 * 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  glozmu::HwlHeader header;
  const bool whole = glozmu::ReadHwlHeader(bytes, header);
  const uint64_t pixels = uint64_t(header.width) * header.height;
  if (pixels > kLargestPicture && pixels <= uint64_t(glozmu::kHwlMaxPixels))
    return -1;  // not kept in the corpus
  std::string error;
  const glozmu::HwlImage image = glozmu::DecodeHwlImage(bytes, &error);
  if (!whole && error.empty()) std::abort();
  if (error.empty()) {
    const size_t expected = size_t(pixels) * (header.bitsPerPixel == 24 ? 4 : 1);
    if (image.pixels.size() != expected || image.header.width != header.width) std::abort();
  } else if (!image.pixels.empty() || image.header.width * image.header.height != 0) {
    std::abort();
  }
  return 0;
}
