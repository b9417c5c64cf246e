// The engine's lossy wavelet image format (.hwl) and its decoder. A file holds one grey channel or
// luma plus two colour differences, each a Haar decomposition with quantised integer coefficients
// coded as 2-bit symbols with zero runs and a list of packed magnitudes. Floating point is part of
// the format: the inverse transform compares reconstructed doubles exactly, so its arithmetic and
// operation order must not change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu {

constexpr int32_t kHwlHeaderSize = 36;
constexpr int32_t kHwlMaxLevels = 16;  // tables hold at most 18 entries
// Pictures larger than this are refused: a corrupt header must not make us allocate gigabytes.
constexpr int64_t kHwlMaxPixels = 4096 * 4096;

struct HwlHeader {
  uint8_t signature[3] = {0, 0, 0};
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;  // 8 grey, 24 colour
  uint8_t levels = 0;        // L: the transform has L+1 decomposition levels
  uint32_t symbolCount[3] = {0, 0, 0};
  uint32_t valueCount[3] = {0, 0, 0};
  uint8_t valueBits[3] = {0, 0, 0};
};

// A decoded picture: grey images one byte per pixel, colour images blue, green, red, 0 per pixel,
// rows first to last without padding. Empty pixels when nothing could be decoded.
struct HwlImage {
  HwlHeader header;
  std::vector<uint8_t> pixels;

  bool colour() const { return header.bitsPerPixel == 24; }
  bool empty() const { return pixels.empty(); }
};

// The 36 header bytes; false when fewer are present (the header is then zero-filled past them).
bool ReadHwlHeader(std::span<const uint8_t> bytes, HwlHeader& header);
// Through the memory files; a missing file reads as an all-zero header.
void ReadHwlHeader(std::string_view name, HwlHeader& header);

// Decodes a whole file held in memory. On refusal (unsupported depth, corrupt sizes) the image is
// empty with width and height 0 and error says why; a stream that ends early decodes what it has and leaves
// the rest zero.
HwlImage DecodeHwlImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
// Reads the file through the memory files; refusals are reported on stderr with the file's name.
HwlImage DecodeHwlImage(std::string_view name);

// The inverse transform of one plane: the top-left w/2 x h/2 quarter (itself rebuilt first when
// k > 0) is the low band, the rest the high bands. source may equal destination. With odd sizes
// the last row or column is left zero.
void ReconstructPlane(double* source, double* destination, int32_t w, int32_t h, int32_t stride, int32_t k);

// Plane value to pixel byte: <= 0 gives 0, >= 255 gives 255, otherwise nearest with ties to even.
uint8_t HwlPixelByte(double value);

}  // namespace glozmu
