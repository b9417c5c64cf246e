/*
 * Turns grey or RGB pixels into the bytes of an .hwl file. EncodeHwlImage checks the size and
 * splits colour into a brightness plane and two colour-difference planes. EncodePlane transforms
 * each plane in place, quantises it band by band and has CodeCoefficients turn it into symbols and
 * magnitudes, and WriteHwlFile packs the finished streams. CodeCoefficients and WriteHwlFile can
 * also be called directly, and then rely on the caller for valid ranges.
 */
#include "hwl/hwl_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hwl/hwl_image.h"

namespace glozmu {
namespace {

// This factor keeps the sum of squares: the pair 3, 1 becomes about 2.83 and 1.41, and both pairs
// have squares adding up to 10.
constexpr double kInvSqrt2 = 0.7071067811865476;
constexpr int32_t kDefaultLevels = 4;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One level of the orthonormal Haar analysis on the top-left w x h of the plane: rows first, then
// columns, lows to the first half and highs to the second.
void AnalyseLevel(double* plane, int32_t w, int32_t h, int32_t stride, std::vector<double>& line) {
  line.resize(std::max(w, h));
  for (int32_t y = 0; y < h; ++y) {
    double* row = plane + ptrdiff_t(y) * stride;
    for (int32_t i = 0; i < w / 2; ++i) {
      line[i] = (row[2 * i] + row[2 * i + 1]) * kInvSqrt2;
      line[w / 2 + i] = (row[2 * i] - row[2 * i + 1]) * kInvSqrt2;
    }
    // The results gather in a separate line because highs written straight into the second half
    // would overwrite pairs not yet read.
    std::copy(line.begin(), line.begin() + w, row);
  }
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t r = 0; r < h / 2; ++r) {
      const double a = plane[ptrdiff_t(2 * r) * stride + x], b = plane[ptrdiff_t(2 * r + 1) * stride + x];
      line[r] = (a + b) * kInvSqrt2;
      line[h / 2 + r] = (a - b) * kInvSqrt2;
    }
    for (int32_t r = 0; r < h; ++r) plane[ptrdiff_t(r) * stride + x] = line[r];
  }
}

// Band of each coefficient: level i for the details of level i, levels+1 for the approximation.
std::vector<uint8_t> BandMap(int32_t width, int32_t height, int32_t levels) {
  std::vector<uint8_t> band(size_t(width) * height, uint8_t(levels + 1));
  // Each pass marks a rectangle without its top-left quarter. For 8 x 8 and one level, the outer 4
  // x 4 quarters get 0, the inner 4 x 4 gets 1 except for its top-left 2 x 2, which keeps the
  // initial 2.
  for (int32_t i = levels; i >= 0; --i) {
    const int32_t wi = width >> i, hi = height >> i;
    for (int32_t r = 0; r < hi; ++r)
      for (int32_t x = r < hi / 2 ? wi / 2 : 0; x < wi; ++x) band[size_t(r) * width + x] = uint8_t(i);
  }
  return band;
}

// Zero still takes one bit; 4 takes 3 and 255 takes 8.
int32_t BitsFor(uint32_t value) {
  int32_t bits = 1;
  while (bits < 32 && (value >> bits) != 0) ++bits;
  return bits;
}

HwlChannelStream EncodePlane(std::vector<double>& plane, int32_t width, int32_t height, int32_t levels,
                             double step) {
  std::vector<double> line;
  // This makes levels + 1 passes, each on the low quarter left by the one before, so even 0 levels
  // transforms once.
  for (int32_t i = 0; i <= levels; ++i) AnalyseLevel(plane.data(), width >> i, height >> i, width, line);
  // Magnitudes are at most 255: a band whose largest coefficient would not fit gets a coarser step.
  const std::vector<uint8_t> band = BandMap(width, height, levels);
  std::vector<double> largest(levels + 2, 0.0);
  for (size_t n = 0; n < plane.size(); ++n)
    largest[band[n]] = std::max(largest[band[n]], std::fabs(plane[n]));
  std::vector<double> steps(levels + 2);
  HwlChannelStream stream;
  for (int32_t b = 0; b < levels + 2; ++b) {
    // With a step of 2 and a largest coefficient of 1020, the band's step rises to 4, and the
    // table gets its reciprocal, 0.25.
    steps[b] = std::max(step, largest[b] / 255.0);
    stream.table.push_back(1 / steps[b]);
  }
  std::vector<int32_t> coefficients(plane.size());
  uint32_t maxMagnitude = 0;
  for (size_t n = 0; n < plane.size(); ++n) {
    const double scaled = plane[n] / steps[band[n]];
    const int32_t c = int32_t(std::clamp(std::nearbyint(scaled), -255.0, 255.0));
    coefficients[n] = c;
    maxMagnitude = std::max<uint32_t>(maxMagnitude, uint32_t(std::abs(c)));
  }
  // The widest magnitudes make the longest runs: take the width that codes smallest.
  HwlChannelStream best;
  size_t bestBits = SIZE_MAX;
  // Magnitudes end at 255, so BitsFor gives at most 8 and the loop runs at least once; best is
  // always filled. On a tie the narrower width stays.
  for (int32_t bits = BitsFor(maxMagnitude); bits <= 8; ++bits) {
    HwlChannelStream coded = CodeCoefficients(coefficients, uint8_t(bits));
    const size_t size = coded.symbols.size() * 2 + coded.magnitudes.size() * bits;
    if (size < bestBits) {
      bestBits = size;
      best = std::move(coded);
    }
  }
  // CodeCoefficients leaves the table empty, so the one built above is put in here.
  best.table = stream.table;
  return best;
}

}  // namespace

HwlChannelStream CodeCoefficients(const std::vector<int32_t>& coefficients, uint8_t valueBits) {
  HwlChannelStream out;
  out.valueBits = valueBits;
  // A run's length minus one is split into two high bits, sent as a symbol, and valueBits low
  // bits, sent as a magnitude. That reaches 4 * 2^valueBits zeros, 1024 at 8 bits.
  const uint32_t longest = 4u << valueBits;
  const uint32_t mask = (1u << valueBits) - 1;
  size_t n = 0;
  while (n < coefficients.size()) {
    const int32_t c = coefficients[n];
    if (c != 0) {
      // Symbol 0 is a single zero, 1 starts a run, and 2 and 3 are a positive and a negative
      // value.
      out.symbols.push_back(c > 0 ? 2 : 3);
      out.magnitudes.push_back(uint32_t(std::abs(c)));
      ++n;
      continue;
    }
    size_t zeros = 0;
    while (n + zeros < coefficients.size() && coefficients[n + zeros] == 0) ++zeros;
    n += zeros;
    while (zeros > 0) {
      // A run costs two symbols and a magnitude; single zeros cost one symbol each.
      if (2 * zeros <= size_t(4 + valueBits)) {
        out.symbols.insert(out.symbols.end(), zeros, 0);
        break;
      }
      // For example, 40 zeros at 3 bits are cut into 32 and 8. The first chunk stores 31 as
      // symbols 1, 3 and magnitude 7, the second stores 7 as symbols 1, 0 and magnitude 7.
      const uint32_t chunk = uint32_t(std::min<size_t>(zeros, longest));
      const uint32_t run = chunk - 1;
      out.symbols.push_back(1);
      out.symbols.push_back(uint8_t(run >> valueBits));
      out.magnitudes.push_back(run & mask);
      zeros -= chunk;
    }
  }
  return out;
}

std::vector<uint8_t> WriteHwlFile(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t levels,
                                  const std::vector<HwlChannelStream>& channels) {
  std::vector<uint8_t> out = {'H', 'W', 'L'};
  out.push_back(uint8_t(width));
  out.push_back(uint8_t(width >> 8));
  out.push_back(uint8_t(height));
  out.push_back(uint8_t(height >> 8));
  out.push_back(bitsPerPixel);
  out.push_back(levels);
  // The header has room for three channels whatever the picture, so a grey file writes 0 for the
  // two it lacks.
  auto field = [&](auto get) {
    for (size_t c = 0; c < 3; ++c) Put32(out, c < channels.size() ? uint32_t(get(channels[c])) : 0);
  };
  field([](const HwlChannelStream& s) { return s.symbols.size(); });
  field([](const HwlChannelStream& s) { return s.magnitudes.size(); });
  for (size_t c = 0; c < 3; ++c) out.push_back(c < channels.size() ? channels[c].valueBits : 0);
  for (const HwlChannelStream& s : channels) {
    for (double q : s.table) {
      uint8_t raw[8];
      std::memcpy(raw, &q, 8);
      out.insert(out.end(), raw, raw + 8);
    }
  }
  for (const HwlChannelStream& s : channels) {
    // Four symbols share a byte, the first in the lowest bits: 2, 1, 3, 0 give 2 + 4 + 48 = 54. A
    // last, partly filled byte has zeros on top.
    for (size_t i = 0; i < s.symbols.size(); i += 4) {
      uint8_t byte = 0;
      for (size_t j = 0; j < 4 && i + j < s.symbols.size(); ++j)
        byte |= uint8_t((s.symbols[i + j] & 3) << (2 * j));
      out.push_back(byte);
    }
    // Least significant bit first; a value may straddle two bytes.
    const size_t start = out.size();
    // The size is rounded up to whole bytes, so three magnitudes of 3 bits take 2 bytes and the
    // next channel starts on a fresh byte.
    out.resize(start + (s.magnitudes.size() * s.valueBits + 7) / 8, 0);
    size_t bit = 0;
    for (uint32_t v : s.magnitudes) {
      for (uint32_t j = 0; j < s.valueBits; ++j, ++bit)
        if ((v >> j) & 1) out[start + bit / 8] |= uint8_t(1u << (bit % 8));
    }
  }
  return out;
}

std::vector<uint8_t> EncodeHwlImage(const uint8_t* pixels, int32_t width, int32_t height, bool colour,
                                    const HwlEncodeOptions& options, std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return std::vector<uint8_t>();
  };
  // The header stores each side in 16 bits, hence 65535. The product is taken in 64 bits because
  // two such sides overflow an int32_t.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || int64_t(width) * height > kHwlMaxPixels)
    return fail("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                " is not supported");
  if (options.quality < 1 || options.quality > 100) return fail("quality must be 1 to 100");
  auto fits = [&](int32_t levels) {
    // Every one of the levels + 1 passes halves both sides, so 4 levels need multiples of 32.
    const int32_t unit = 1 << (levels + 1);
    return width % unit == 0 && height % unit == 0;
  };
  int32_t levels = options.levels;
  if (levels < 0) {
    // Any negative level count means automatic: 48 x 64 fails at 4 levels, as 48 is no multiple of
    // 32, and settles on 3. An odd side fails even at 0.
    levels = kDefaultLevels;
    while (levels >= 0 && !fits(levels)) --levels;
    if (levels < 0) return fail("width and height must be even");
  } else if (levels > kHwlMaxLevels) {
    return fail("levels must be 0 to " + std::to_string(kHwlMaxLevels));
  } else if (!fits(levels)) {
    return fail("width and height must be multiples of " + std::to_string(1 << (levels + 1)) + " for " +
                std::to_string(levels) + " levels");
  }
  // Quantiser step in coefficient units: 1/3 at quality 100, 8.7 at 75, 17 at 50.
  const double step = (101 - options.quality) / 3.0;
  const size_t count = size_t(width) * height;
  std::vector<std::vector<double>> planes(colour ? 3 : 1, std::vector<double>(count));
  for (size_t i = 0; i < count; ++i) {
    if (!colour) {
      planes[0][i] = pixels[i];
      continue;
    }
    // The inverse of the decoder's conversion: G = (Y - 0.3 R - 0.11 B) / 0.59.
    const double r = pixels[3 * i], g = pixels[3 * i + 1], b = pixels[3 * i + 2];
    const double y = 0.3 * r + 0.59 * g + 0.11 * b;
    planes[0][i] = y;
    // The weights of y add up to 1, so a grey pixel of 100, 100, 100 has y = 100 and differences
    // of about zero, which quantise to zeros and code as runs.
    planes[1][i] = (b - y) / 2.028398;
    planes[2][i] = (r - y) / 1.140251;
  }
  std::vector<HwlChannelStream> channels;
  for (auto& plane : planes) channels.push_back(EncodePlane(plane, width, height, levels, step));
  return WriteHwlFile(uint16_t(width), uint16_t(height), colour ? 24 : 8, uint8_t(levels), channels);
}

}  // namespace glozmu
