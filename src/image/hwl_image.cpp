#include "image/hwl_image.h"

#include <cstdio>
#include <cstring>

#include "platform/rounding.h"
#include "storage/memory_file.h"

namespace glozmu {
namespace {

constexpr double kInvSqrt2 = 0.7071067811865476;

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One output pair of the synthesis along a line. low/high point at the line's first low and high
// sample, step is the distance between neighbouring samples; r is the pair, half the band length.
// Flat runs of the low band with no detail are smoothed towards their neighbours; the comparisons
// are exact on purpose.
inline void SynthesisePair(const double* low, const double* high, ptrdiff_t step, int32_t r, int32_t half,
                           double* out0, double* out1) {
  const double l = low[r * step];
  const double h = high[r * step];
  if (r == 0 || r == half - 1 || h != 0) {
    *out0 = (l + h) * kInvSqrt2;
    *out1 = (l - h) * kInvSqrt2;
    return;
  }
  const double prev = low[(r - 1) * step];
  const double next = low[(r + 1) * step];
  if (high[(r - 1) * step] == 0 && l != next && (r == half - 2 || next != low[(r + 2) * step]))
    *out0 = kInvSqrt2 * (0.8 * l + 0.2 * prev);
  else
    *out0 = kInvSqrt2 * l;
  if (high[(r + 1) * step] == 0 && l != prev && (r == 1 || prev != low[(r - 2) * step]))
    *out1 = kInvSqrt2 * (0.8 * l + 0.2 * next);
  else
    *out1 = kInvSqrt2 * l;
}

void Reconstruct(double* source, double* destination, int32_t w, int32_t h, int32_t stride, int32_t k,
                 double* temp) {
  if (k > 0) Reconstruct(source, source, w / 2, h / 2, stride, k - 1, temp);
  const int32_t hh = h / 2;
  const int32_t hw = w / 2;
  // Vertical pass over every column (low and high halves) before any horizontal work: the
  // smoothing is not linear, so the order of the passes is part of the result.
  for (int32_t r = 0; r < hh; ++r) {
    double* out0 = temp + ptrdiff_t(2 * r) * stride;
    double* out1 = out0 + stride;
    for (int32_t x = 0; x < w; ++x)
      SynthesisePair(source + x, source + ptrdiff_t(hh) * stride + x, stride, r, hh, out0 + x, out1 + x);
  }
  if (h & 1) std::memset(temp + ptrdiff_t(h - 1) * stride, 0, sizeof(double) * w);
  // The horizontal pass may write straight into destination: source is not read any more.
  for (int32_t y = 0; y < h; ++y) {
    const double* line = temp + ptrdiff_t(y) * stride;
    double* out = destination + ptrdiff_t(y) * stride;
    for (int32_t i = 0; i < hw; ++i) SynthesisePair(line, line + hw, 1, i, hw, out + 2 * i, out + 2 * i + 1);
    if (w & 1) out[w - 1] = 0;
  }
}

// Bounds-checked view of one channel's coded stream.
struct ChannelStream {
  const uint8_t* symbols = nullptr;
  uint64_t symbolCount = 0;  // symbols actually present
  const uint8_t* values = nullptr;
  uint64_t valueCount = 0;  // magnitudes actually present
  uint32_t valueBits = 8;
};

// Symbols and zero runs into the plane (which starts all zero). Stops at the end of the symbols, at
// a magnitude that is not there, or when the plane is full.
void DecodeCoefficients(const ChannelStream& in, double* plane, uint64_t planeSize) {
  const uint32_t bits = in.valueBits;
  const uint32_t mask = (1u << bits) - 1;
  uint64_t s = 0, v = 0, n = 0, bitPos = 0;
  auto symbol = [&](uint64_t i) { return (in.symbols[i >> 2] >> ((i & 3) * 2)) & 3u; };
  auto magnitude = [&]() {
    const uint64_t byte = bitPos >> 3;
    const uint32_t shift = bitPos & 7;
    uint32_t word = in.values[byte];
    if (shift + bits > 8) word |= uint32_t(in.values[byte + 1]) << 8;
    bitPos += bits;
    ++v;
    return (word >> shift) & mask;
  };
  while (s < in.symbolCount && n < planeSize) {
    const uint32_t sym = symbol(s);
    if (sym == 0) {
      ++n;
      ++s;
    } else if (sym == 1) {
      if (s + 1 >= in.symbolCount || v >= in.valueCount) break;
      const uint64_t run = (uint64_t(symbol(s + 1)) << bits) + magnitude();
      n += run + 1;  // the plane is already zero
      s += 2;
    } else {
      if (v >= in.valueCount) break;
      const double value = double(magnitude());
      plane[n] = sym == 2 ? value : -value;
      ++n;
      ++s;
    }
  }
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
    s.valueCount = std::min<uint64_t>(header.valueCount[c], std::min(valueBytes, valuesLeft) * 8 / bits);
    at += valueBytes;
  }
  return true;
}

}  // namespace

uint8_t HwlPixelByte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return uint8_t(RoundHalfEven(value));
}

void ReconstructPlane(double* source, double* destination, int32_t w, int32_t h, int32_t stride, int32_t k) {
  if (w <= 0 || h <= 0) return;
  std::vector<double> temp(size_t(stride) * h);
  Reconstruct(source, destination, w, h, stride, k, temp.data());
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
  std::vector<double> planes(pixels * channels, 0.0);
  {
    std::vector<double> temp(pixels);
    for (int32_t c = 0; c < channels; ++c) {
      double* plane = planes.data() + pixels * c;
      DecodeCoefficients(streams[c], plane, pixels);
      Dequantise(plane, width, height, levels, tables.data() + size_t(c) * (levels + 2));
      Reconstruct(plane, plane, width, height, width, levels, temp.data());
    }
  }
  if (channels == 1) {
    image.pixels.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) image.pixels[i] = HwlPixelByte(planes[i]);
    return image;
  }
  image.pixels.resize(pixels * 4);
  const double* yp = planes.data();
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
  if (!error.empty())
    std::fprintf(stderr, "glozmu: image %.*s: %s; using an empty image\n", int(name.size()), name.data(),
                 error.c_str());
  return image;
}

}  // namespace glozmu
