// Colour transforms: each pixel of the destination from the same pixel of the source.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/rounding.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

// Recolours a whole layer without looking at neighbouring pixels. EachPixel steps through source
// and destination together, three bytes at a time, and the operations differ only in the transform
// they pass: direct arithmetic, a lookup table for each channel, or a round trip through HSV. A
// transform has read what it needs of a pixel before overwriting it, and tables are finished
// before the first write, so source and destination may be the same layer.
template <typename Transform>
void EachPixel(int32_t source, int32_t destination, Transform transform) {
  const uint8_t* in = LayerPixels(source);
  uint8_t* out = LayerPixels(destination);
  const size_t bytes = LayerBytes();
  for (size_t i = 0; i < bytes; i += 3) transform(in + i, out + i);
}

// Each channel c of the destination = table[c][source byte].
void ApplyTables(int32_t source, int32_t destination, const uint8_t (&table)[3][256]) {
  EachPixel(source, destination, [&](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < 3; ++c) out[c] = table[c][in[c]];
  });
}

// Hue, saturation and value changed by `change`, then back to RGB with each channel truncated.
template <typename Change>
void EachHsv(int32_t source, int32_t destination, Change change) {
  EachPixel(source, destination, [&](const uint8_t* in, uint8_t* out) {
    float h, s, v, r, g, b;
    RgbToHsv(in[0], in[1], in[2], h, s, v);
    change(h, s, v);
    // Saturation is held to 0..1 and value to 0..255 before the conversion back; hue goes to
    // HsvToRgb as the change left it.
    if (s < 0) s = 0;
    if (s > 1) s = 1;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    HsvToRgb(h, s, v, r, g, b);
    out[0] = uint8_t(TruncInt(r));
    out[1] = uint8_t(TruncInt(g));
    out[2] = uint8_t(TruncInt(b));
  });
}

// Histograms spread over a channel: table[v] = the accumulator after adding count[v] * step,
// starting from `start`, rounded to the nearest integer.
void HistogramTables(int32_t source, bool ownRange, uint8_t (&table)[3][256]) {
  const TextureLayers& l = gTextureGenerator.layers;
  const int64_t pixels = int64_t(l.width) * l.height;
  // Pixels are counted separately for each channel, so the three channels get independent tables
  // and the balance between them can shift.
  int64_t counts[3][256] = {};
  const uint8_t* in = LayerPixels(source);
  const size_t bytes = LayerBytes();
  for (size_t i = 0; i < bytes; i += 3)
    for (int c = 0; c < 3; ++c) ++counts[c][in[i + size_t(c)]];
  for (int c = 0; c < 3; ++c) {
    const int64_t* count = counts[c];
    int32_t lo = 0, hi = 255;
    // Narrows lo and hi to the lowest and highest values present in the channel. For a channel
    // with a single value both meet there, step is 0 and the value maps to itself.
    if (ownRange) {
      while (lo < 255 && count[lo] == 0) ++lo;
      while (hi > 0 && count[hi] == 0) --hi;
    }
    const float step = float(double(hi - lo) / double(pixels));
    float accumulator = ownRange ? float(lo) : 0.0f;
    for (int v = 0; v < 256; ++v) {
      // The sum is formed in double and narrowed to float at each step; regrouping it can change
      // the rounded bytes. With half the pixels at 10 and half at 20, the full range maps them to
      // 128 and 255, the channel's own range to 15 and 20.
      accumulator = float(accumulator + double(count[v]) * step);
      table[c][v] = uint8_t(RoundHalfEven(accumulator));
    }
  }
}

}  // namespace

void ScaleChannels(int32_t source, int32_t destination, float fr, float fg, float fb) {
  const float f[3] = {fr, fg, fb};
  EachPixel(source, destination, [&](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < 3; ++c) out[c] = ClampedByte(in[c] * double(f[c]));
  });
}

void HsvScale(int32_t source, int32_t destination, float fh, float fs, float fv) {
  EachHsv(source, destination, [=](float& h, float& s, float& v) {
    h = float(double(h) * fh);
    s = float(double(s) * fs);
    v = float(double(v) * fv);
  });
}

// The shifts use the scales of the HSV values: ds of 0.5 is half the saturation range, while dv is
// in steps of the 0..255 value.
void HsvShift(int32_t source, int32_t destination, float dh, float ds, float dv) {
  EachHsv(source, destination, [=](float& h, float& s, float& v) {
    h = float(double(h) + dh);
    s = float(double(s) + ds);
    v = float(double(v) + dv);
  });
}

void AddConstant(int32_t source, int32_t destination, int32_t dr, int32_t dg, int32_t db) {
  // Held in 64 bits so that a constant near the int32_t limits cannot overflow the sum before it
  // is clamped; 200 + 100 gives 255.
  const int64_t d[3] = {dr, dg, db};
  EachPixel(source, destination, [&](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::clamp<int64_t>(in[c] + d[c], 0, 255));
  });
}

// The sine is evaluated once per channel and byte value, not per pixel. Its range of -1..1 becomes
// 0..255, so no clamp is needed. Byte 0 maps to 127 whatever the factor; with factor 0.5, byte 1
// maps to 255 and byte 3 to 0.
void SineRemap(int32_t source, int32_t destination, float fr, float fg, float fb) {
  const float f[3] = {fr, fg, fb};
  uint8_t table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      table[c][v] = uint8_t(TruncInt((std::sin(v * double(f[c]) * 3.141592654) + 1) * 127.5));
  ApplyTables(source, destination, table);
}

void Equalize(int32_t source, int32_t destination) {
  uint8_t table[3][256];
  HistogramTables(source, false, table);
  ApplyTables(source, destination, table);
}

// Stays inside the lo..hi range each channel already has, where Equalize spreads over 0..255.
void Stretch(int32_t source, int32_t destination) {
  uint8_t table[3][256];
  HistogramTables(source, true, table);
  ApplyTables(source, destination, table);
}

void Invert(int32_t source, int32_t destination) {
  EachPixel(source, destination, [](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < 3; ++c) out[c] = uint8_t(255 - in[c]);
  });
}

void RotateBits(int32_t source, int32_t destination, int32_t bits) {
  // The limits keep both shift counts within 0..8; 0 and 8 leave the byte as it is. With n = 3,
  // 150 becomes 176 | 4 = 180.
  const int32_t n = std::clamp(bits, 0, 8);
  EachPixel(source, destination, [n](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < 3; ++c) out[c] = uint8_t(((in[c] << n) | (in[c] >> (8 - n))) & 255);
  });
}

}  // namespace glozmu
