#include "hwl/hwl_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/rounding.h"
#include "core/warnings.h"
#include "storage/memory_file.h"

namespace glozmu {
namespace {

constexpr double kInvSqrt2 = 0.7071067811865476;

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One output pair of the synthesis. l/h: this pair's low and high sample; p, n: the neighbouring
// low samples, pp, nn: the ones beyond (not looked at for the line's second resp. second-to-last
// pair); hp, hn: the neighbouring high samples. A pair with detail is plain; flat runs of the low
// band without detail are smoothed towards their neighbours. The comparisons are exact on purpose.
// Written as selects over values that are all computed, so that the loops vectorise.
template <bool kSecond, bool kSecondToLast>
inline void AdaptivePair(double l, double h, double p, double n, double pp, double nn, double hp, double hn,
                         double& out0, double& out1) {
  const double flat = kInvSqrt2 * l;
  const bool smooth0 = hp == 0 && l != n && (kSecondToLast || n != nn);
  const bool smooth1 = hn == 0 && l != p && (kSecond || p != pp);
  const double upper = smooth0 ? kInvSqrt2 * (0.8 * l + 0.2 * p) : flat;
  const double lower = smooth1 ? kInvSqrt2 * (0.8 * l + 0.2 * n) : flat;
  out0 = h != 0 ? (l + h) * kInvSqrt2 : upper;
  out1 = h != 0 ? (l - h) * kInvSqrt2 : lower;
}

#if defined(__SSE2__)
// The same pair rule for two neighbouring pairs at once. SSE2 arithmetic is the same IEEE double
// arithmetic lane by lane, and its compares treat NaN as == and != do, so results are bit-identical.
inline __m128d Select(__m128d mask, __m128d a, __m128d b) {
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

template <bool kSecond, bool kSecondToLast>
inline void AdaptivePairs2(__m128d l, __m128d h, __m128d p, __m128d n, __m128d pp, __m128d nn, __m128d hp,
                           __m128d hn, __m128d& out0, __m128d& out1) {
  const __m128d g = _mm_set1_pd(kInvSqrt2), zero = _mm_setzero_pd();
  const __m128d c8 = _mm_set1_pd(0.8), c2 = _mm_set1_pd(0.2);
  const __m128d flat = _mm_mul_pd(g, l);
  __m128d smooth0 = _mm_and_pd(_mm_cmpeq_pd(hp, zero), _mm_cmpneq_pd(l, n));
  if (!kSecondToLast) smooth0 = _mm_and_pd(smooth0, _mm_cmpneq_pd(n, nn));
  __m128d smooth1 = _mm_and_pd(_mm_cmpeq_pd(hn, zero), _mm_cmpneq_pd(l, p));
  if (!kSecond) smooth1 = _mm_and_pd(smooth1, _mm_cmpneq_pd(p, pp));
  const __m128d upper = _mm_mul_pd(g, _mm_add_pd(_mm_mul_pd(c8, l), _mm_mul_pd(c2, p)));
  const __m128d lower = _mm_mul_pd(g, _mm_add_pd(_mm_mul_pd(c8, l), _mm_mul_pd(c2, n)));
  const __m128d detail = _mm_cmpneq_pd(h, zero);
  out0 = Select(detail, _mm_mul_pd(_mm_add_pd(l, h), g), Select(smooth0, upper, flat));
  out1 = Select(detail, _mm_mul_pd(_mm_sub_pd(l, h), g), Select(smooth1, lower, flat));
}
#endif

// Vertical pass, output rows 2r and 2r+1 from low row r and high row r (every column).
template <bool kSecond, bool kSecondToLast>
void AdaptiveRows(const double* __restrict low, const double* __restrict high, ptrdiff_t stride, int32_t w,
                  double* __restrict out0, double* __restrict out1) {
  const double* __restrict prev = low - stride;
  const double* __restrict next = low + stride;
  // The rows beyond are only read when they exist.
  const double* __restrict prev2 = kSecond ? low : low - 2 * stride;
  const double* __restrict next2 = kSecondToLast ? low : low + 2 * stride;
  const double* __restrict highPrev = high - stride;
  const double* __restrict highNext = high + stride;
  int32_t x = 0;
#if defined(__SSE2__)
  for (; x + 2 <= w; x += 2) {
    __m128d o0, o1;
    AdaptivePairs2<kSecond, kSecondToLast>(_mm_loadu_pd(low + x), _mm_loadu_pd(high + x),
                                           _mm_loadu_pd(prev + x), _mm_loadu_pd(next + x),
                                           _mm_loadu_pd(prev2 + x), _mm_loadu_pd(next2 + x),
                                           _mm_loadu_pd(highPrev + x), _mm_loadu_pd(highNext + x), o0, o1);
    _mm_storeu_pd(out0 + x, o0);
    _mm_storeu_pd(out1 + x, o1);
  }
#endif
  for (; x < w; ++x)
    AdaptivePair<kSecond, kSecondToLast>(low[x], high[x], prev[x], next[x], prev2[x], next2[x], highPrev[x],
                                         highNext[x], out0[x], out1[x]);
}

inline void PlainPair(double l, double h, double* out) {
  out[0] = (l + h) * kInvSqrt2;
  out[1] = (l - h) * kInvSqrt2;
}

// Horizontal pass over one row: half low samples then half high samples, interleaved output.
void SynthesiseRow(const double* __restrict low, int32_t half, double* __restrict out) {
  const double* __restrict high = low + half;
  if (half < 3) {
    for (int32_t i = 0; i < half; ++i) PlainPair(low[i], high[i], out + 2 * i);
    return;
  }
  PlainPair(low[0], high[0], out);
  PlainPair(low[half - 1], high[half - 1], out + 2 * (half - 1));
  if (half == 3) {
    AdaptivePair<true, true>(low[1], high[1], low[0], low[2], 0, 0, high[0], high[2], out[2], out[3]);
    return;
  }
  AdaptivePair<true, false>(low[1], high[1], low[0], low[2], 0, low[3], high[0], high[2], out[2], out[3]);
  int32_t i = 2;
#if defined(__SSE2__)
  for (; i + 2 <= half - 2; i += 2) {
    __m128d o0, o1;
    AdaptivePairs2<false, false>(_mm_loadu_pd(low + i), _mm_loadu_pd(high + i), _mm_loadu_pd(low + i - 1),
                                 _mm_loadu_pd(low + i + 1), _mm_loadu_pd(low + i - 2),
                                 _mm_loadu_pd(low + i + 2), _mm_loadu_pd(high + i - 1),
                                 _mm_loadu_pd(high + i + 1), o0, o1);
    _mm_storeu_pd(out + 2 * i, _mm_unpacklo_pd(o0, o1));
    _mm_storeu_pd(out + 2 * i + 2, _mm_unpackhi_pd(o0, o1));
  }
#endif
  for (; i < half - 2; ++i)
    AdaptivePair<false, false>(low[i], high[i], low[i - 1], low[i + 1], low[i - 2], low[i + 2], high[i - 1],
                               high[i + 1], out[2 * i], out[2 * i + 1]);
  const int32_t last = half - 2;
  AdaptivePair<false, true>(low[last], high[last], low[last - 1], low[last + 1], low[last - 2], 0,
                            high[last - 1], high[last + 1], out[2 * last], out[2 * last + 1]);
}

void Reconstruct(double* source, double* destination, int32_t w, int32_t h, int32_t stride, int32_t k,
                 double* __restrict temp) {
  if (k > 0) Reconstruct(source, source, w / 2, h / 2, stride, k - 1, temp);
  const int32_t hh = h / 2;
  const int32_t hw = w / 2;
  // Vertical pass over every column (low and high halves) before any horizontal work: the
  // smoothing is not linear, so the order of the passes is part of the result. The first and last
  // pairs are plain.
  for (int32_t r = 0; r < hh; ++r) {
    const double* low = source + ptrdiff_t(r) * stride;
    const double* high = source + ptrdiff_t(r + hh) * stride;
    double* out0 = temp + ptrdiff_t(2 * r) * stride;
    double* out1 = out0 + stride;
    if (r == 0 || r == hh - 1) {
      for (int32_t x = 0; x < w; ++x) {
        out0[x] = (low[x] + high[x]) * kInvSqrt2;
        out1[x] = (low[x] - high[x]) * kInvSqrt2;
      }
    } else if (r == 1 && r == hh - 2) {
      AdaptiveRows<true, true>(low, high, stride, w, out0, out1);
    } else if (r == 1) {
      AdaptiveRows<true, false>(low, high, stride, w, out0, out1);
    } else if (r == hh - 2) {
      AdaptiveRows<false, true>(low, high, stride, w, out0, out1);
    } else {
      AdaptiveRows<false, false>(low, high, stride, w, out0, out1);
    }
  }
  if (h & 1) std::fill_n(temp + ptrdiff_t(h - 1) * stride, w, 0.0);
  // The horizontal pass may write straight into destination: source is not read any more.
  for (int32_t y = 0; y < h; ++y) {
    double* out = destination + ptrdiff_t(y) * stride;
    SynthesiseRow(temp + ptrdiff_t(y) * stride, hw, out);
    if (w & 1) out[w - 1] = 0;
  }
}

// Bounds-checked view of one channel's coded stream.
struct ChannelStream {
  const uint8_t* symbols = nullptr;
  uint64_t symbolCount = 0;  // symbols actually present
  const uint8_t* values = nullptr;
  uint64_t valueCount = 0;  // magnitudes actually present
  uint64_t valueBytes = 0;  // bytes of them present
  uint32_t valueBits = 8;
};

// Symbols and zero runs into the plane, every entry written. Stops at the end of the symbols, at a
// magnitude that is not there, or when the plane is full; what the stream did not reach is zero.
void DecodeCoefficients(const ChannelStream& in, double* plane, uint64_t planeSize) {
  const uint32_t bits = in.valueBits;
  const uint32_t mask = (1u << bits) - 1;
  uint64_t s = 0, v = 0, n = 0, bitPos = 0;
  auto symbol = [&](uint64_t i) { return (in.symbols[i >> 2] >> ((i & 3) * 2)) & 3u; };
  auto magnitude = [&]() {
    const uint64_t byte = bitPos >> 3;
    const uint32_t shift = bitPos & 7;
    uint32_t word = in.values[byte];
    if (byte + 1 < in.valueBytes) word |= uint32_t(in.values[byte + 1]) << 8;
    bitPos += bits;
    ++v;
    return (word >> shift) & mask;
  };
  while (s < in.symbolCount && n < planeSize) {
    const uint32_t sym = symbol(s);
    if (sym == 0) {
      plane[n] = 0;
      ++n;
      ++s;
    } else if (sym == 1) {
      if (s + 1 >= in.symbolCount || v >= in.valueCount) break;
      const uint64_t run = (uint64_t(symbol(s + 1)) << bits) + magnitude();
      const uint64_t zeros = std::min(run + 1, planeSize - n);
      std::fill_n(plane + n, zeros, 0.0);
      n += zeros;
      s += 2;
    } else {
      if (v >= in.valueCount) break;
      const double value = double(magnitude());
      plane[n] = sym == 2 ? value : -value;
      ++n;
      ++s;
    }
  }
  if (n < planeSize) std::fill_n(plane + n, planeSize - n, 0.0);
}

void Dequantise(double* plane, int32_t width, int32_t height, int32_t levels, const double* table) {
  auto scale = [](double q) { return q == 0 ? 0.0 : 1 / q; };
  for (int32_t i = 0; i <= levels; ++i) {
    const double f = scale(table[i]);
    const int32_t wi = width >> i, hi = height >> i;
    for (int32_t r = 0; r < hi; ++r) {
      double* row = plane + ptrdiff_t(r) * width;
      for (int32_t x = r < hi / 2 ? wi / 2 : 0; x < wi; ++x) row[x] = row[x] * f;
    }
  }
  const double f = scale(table[levels + 1]);
  const int32_t wa = width >> (levels + 1), ha = height >> (levels + 1);
  for (int32_t r = 0; r < ha; ++r) {
    double* row = plane + ptrdiff_t(r) * width;
    for (int32_t x = 0; x < wa; ++x) row[x] = row[x] * f;
  }
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Checks the header against the file and our limits and locates every channel's data.
bool LocateStreams(std::span<const uint8_t> bytes, const HwlHeader& header, int32_t channels,
                   std::vector<double>& tables, ChannelStream* streams, std::string* error) {
  if (header.bitsPerPixel != 8 && header.bitsPerPixel != 24)
    return Fail(error, "unsupported bits per pixel " + std::to_string(header.bitsPerPixel));
  if (header.levels > kHwlMaxLevels) return Fail(error, "too many levels " + std::to_string(header.levels));
  const uint64_t pixels = uint64_t(header.width) * header.height;
  if (int64_t(pixels) > kHwlMaxPixels)
    return Fail(error, "picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                           " is larger than the engine takes");
  const int32_t entries = header.levels + 2;
  const uint64_t dataStart = kHwlHeaderSize + uint64_t(channels) * 8 * entries;
  if (bytes.size() < dataStart) return Fail(error, "file ends inside the quantiser tables");
  // The densest coding is a zero run of 1,024 coefficients in 12 bits: a file too short to hold the
  // planes even that way is corrupt, not merely truncated.
  const uint64_t minimumBytes = uint64_t(channels) * ((pixels + 1023) / 1024) * 3 / 2;
  if (bytes.size() - dataStart < minimumBytes) return Fail(error, "file is too short for its picture size");
  tables.resize(size_t(channels) * entries);
  for (size_t i = 0; i < tables.size(); ++i)
    std::memcpy(&tables[i], bytes.data() + kHwlHeaderSize + 8 * i, 8);
  uint64_t at = dataStart;
  for (int32_t c = 0; c < channels; ++c) {
    const uint32_t bits = header.valueBits[c];
    if (bits < 1 || bits > 8) return Fail(error, "unsupported magnitude width " + std::to_string(bits));
    ChannelStream& s = streams[c];
    s.valueBits = bits;
    const uint64_t symbolBytes = (uint64_t(header.symbolCount[c]) + 3) / 4;
    const uint64_t valueBytes = (uint64_t(header.valueCount[c]) * bits + 7) / 8;
    const uint64_t left = bytes.size() > at ? bytes.size() - at : 0;
    s.symbols = bytes.data() + (left ? at : 0);
    s.symbolCount = std::min<uint64_t>(header.symbolCount[c], std::min(symbolBytes, left) * 4);
    at += symbolBytes;
    const uint64_t valuesLeft = bytes.size() > at ? bytes.size() - at : 0;
    s.values = bytes.data() + (valuesLeft ? at : 0);
    s.valueBytes = std::min(valueBytes, valuesLeft);
    s.valueCount = std::min<uint64_t>(header.valueCount[c], s.valueBytes * 8 / bits);
    at += valueBytes;
  }
  return true;
}

}  // namespace

uint8_t HwlPixelByte(double value) {
  // Written as selects so that it compiles without branches; NaN gives 0.
  const double clamped = value > 0 ? (value < 255 ? value : 255.0) : 0.0;
  return uint8_t(RoundHalfEven(clamped));
}

void ReconstructPlane(double* source, double* destination, int32_t w, int32_t h, int32_t stride, int32_t k) {
  if (w <= 0 || h <= 0 || stride < w) return;
  std::unique_ptr<double[]> temp(new double[size_t(stride) * h]);
  Reconstruct(source, destination, w, h, stride, k, temp.get());
}

bool ReadHwlHeader(std::span<const uint8_t> bytes, HwlHeader& header) {
  uint8_t raw[kHwlHeaderSize] = {};
  if (!bytes.empty()) std::memcpy(raw, bytes.data(), std::min<size_t>(bytes.size(), kHwlHeaderSize));
  header = HwlHeader{};
  std::memcpy(header.signature, raw, 3);
  header.width = uint16_t(raw[3] | raw[4] << 8);
  header.height = uint16_t(raw[5] | raw[6] << 8);
  header.bitsPerPixel = raw[7];
  header.levels = raw[8];
  for (int c = 0; c < 3; ++c) {
    header.symbolCount[c] = U32(raw + 9 + 4 * c);
    header.valueCount[c] = U32(raw + 21 + 4 * c);
    header.valueBits[c] = raw[33 + c];
  }
  return bytes.size() >= kHwlHeaderSize;
}

void ReadHwlHeader(std::string_view name, HwlHeader& header) {
  MemoryFile file;
  const bool opened = OpenMemoryFile(name, file);
  uint8_t raw[kHwlHeaderSize] = {};
  ReadMemoryFile(file, raw, kHwlHeaderSize);
  if (opened) CloseMemoryFile(file);
  ReadHwlHeader(std::span<const uint8_t>(raw, kHwlHeaderSize), header);
}

HwlImage DecodeHwlImage(std::span<const uint8_t> bytes, std::string* error) {
  HwlImage image;
  if (!ReadHwlHeader(bytes, image.header)) {
    Fail(error, "file is shorter than its header");
    image.header.width = image.header.height = 0;
    return image;
  }
  const HwlHeader& header = image.header;
  const int32_t channels = header.bitsPerPixel == 24 ? 3 : 1;
  std::vector<double> tables;
  ChannelStream streams[3];
  if (!LocateStreams(bytes, header, channels, tables, streams, error)) {
    // Callers size their buffers from the header: a refused picture has none.
    image.header.width = image.header.height = 0;
    return image;
  }

  const int32_t width = header.width, height = header.height, levels = header.levels;
  const size_t pixels = size_t(width) * height;
  if (pixels == 0) return image;
  std::unique_ptr<double[]> planes(new double[pixels * channels]);  // filled by the stream decoder
  {
    std::unique_ptr<double[]> temp(new double[pixels]);  // every entry read is written first
    for (int32_t c = 0; c < channels; ++c) {
      double* plane = planes.get() + pixels * c;
      DecodeCoefficients(streams[c], plane, pixels);
      Dequantise(plane, width, height, levels, tables.data() + size_t(c) * (levels + 2));
      Reconstruct(plane, plane, width, height, width, levels, temp.get());
    }
  }
  if (channels == 1) {
    image.pixels.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) image.pixels[i] = HwlPixelByte(planes[i]);
    return image;
  }
  image.pixels.resize(pixels * 4);
  const double* yp = planes.get();
  const double* up = yp + pixels;
  const double* vp = up + pixels;
  uint8_t* out = image.pixels.data();
  for (size_t i = 0; i < pixels; ++i, out += 4) {
    const double y = yp[i];
    const double r = y + 1.140251 * vp[i];
    const double b = y + 2.028398 * up[i];
    const double g = (y - 0.3 * r - 0.11 * b) * 1.694915;
    out[0] = HwlPixelByte(b);
    out[1] = HwlPixelByte(g);
    out[2] = HwlPixelByte(r);
    out[3] = 0;
  }
  return image;
}

HwlImage DecodeHwlImage(std::string_view name) {
  MemoryFile file;
  const bool opened = OpenMemoryFile(name, file);
  const std::span<const uint8_t> bytes = MemoryFileBytes(file);
  std::string error;
  HwlImage image = DecodeHwlImage(bytes, &error);
  if (opened) CloseMemoryFile(file);
  if (bytes.empty()) error = "missing or empty file";
  if (!error.empty())
    Warn("image %.*s: %s; using an empty image", int(name.size()), name.data(), error.c_str());
  return image;
}

}  // namespace glozmu
