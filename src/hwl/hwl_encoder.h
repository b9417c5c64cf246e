// Writing .hwl files: the forward transform and quantiser of the authoring tool, and the low-level
// stream writer that tests use to build exact streams by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

// One channel as it is stored: quantiser table (L+2 entries, the decoder multiplies by 1/entry),
// 2-bit symbols and magnitudes of valueBits bits.
struct HwlChannelStream {
  std::vector<double> table;
  std::vector<uint8_t> symbols;
  std::vector<uint32_t> magnitudes;
  uint8_t valueBits = 8;
};

// Header, tables and streams packed as the decoder reads them. bitsPerPixel 8 takes one channel,
// 24 takes three.
std::vector<uint8_t> WriteHwlFile(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t levels,
                                  const std::vector<HwlChannelStream>& channels);

// Codes a row-major plane of quantised coefficients (magnitudes below 2^valueBits) as symbols with
// zero runs; the table is left to the caller.
HwlChannelStream CodeCoefficients(const std::vector<int32_t>& coefficients, uint8_t valueBits);

struct HwlEncodeOptions {
  int32_t levels = -1;   // L; -1 picks the largest up to 4 that the size allows
  int32_t quality = 75;  // 1..100; 100 is near lossless
};

// Encodes grey (1 byte a pixel) or RGB (3 bytes a pixel) rows. Width and height must be multiples
// of 2^(L+1). Empty result and error set when the picture cannot be coded.
std::vector<uint8_t> EncodeHwlImage(const uint8_t* pixels, int32_t width, int32_t height, bool colour,
                                    const HwlEncodeOptions& options, std::string* error);

}  // namespace glozmu
