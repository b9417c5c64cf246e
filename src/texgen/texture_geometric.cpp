// Geometric operations: each pixel taken from another position, sampled with cosine blending
// where the position is real.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

// Rearranges the pixels of a layer by computing, for each destination pixel, where to read. Two
// walkers call a place function in row order: ThroughScratch collects the result in layer 5 and
// copies it out at the end, while FromScratch saves the source there first and writes the
// destination directly. Either way an operation may work in place, but the former contents of
// layer 5 are lost. Scatter and Tunnel carry state from pixel to pixel and so depend on the row
// order. Kaleidoscope uses neither walker and mirrors quarters within the destination.
const TextureLayers& Layers() { return gTextureGenerator.layers; }

// Writes layer 5 pixel by pixel with place(x, y, out), then copies it to the destination: for the
// operations that read their source directly.
template <typename Place>
void ThroughScratch(int32_t destination, Place place) {
  const TextureLayers& l = Layers();
  uint8_t* out = LayerPixels(kScratchLayer);
  for (uint32_t y = 0; y < uint32_t(l.height); ++y)
    for (uint32_t x = 0; x < uint32_t(l.width); ++x, out += 3) place(x, y, out);
  // Copied only after the last pixel, so place can still read the unchanged source when it is also
  // the destination.
  CopyLayer(kScratchLayer, destination);
}

// Copies the source to layer 5, then writes the destination pixel by pixel with place(x, y, out).
template <typename Place>
void FromScratch(int32_t source, int32_t destination, Place place) {
  const TextureLayers& l = Layers();
  // Must come before the first write, since the destination may be the source. For the same reason
  // place functions sample layer 5 and not the source.
  CopyLayer(source, kScratchLayer);
  uint8_t* out = LayerPixels(destination);
  for (uint32_t y = 0; y < uint32_t(l.height); ++y)
    for (uint32_t x = 0; x < uint32_t(l.width); ++x, out += 3) place(x, y, out);
}

}  // namespace

// Averages 2 x 2 blocks, rounding down: 10, 11, 11, 11 give 43 >> 2 = 10. Doubled coordinates pass
// the edge halfway across and wrap, so the half-size picture appears four times in the
// destination.
void Shrink(int32_t source, int32_t destination) {
  ThroughScratch(destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    const uint8_t* p00 = LayerPixel(source, 2 * x, 2 * y);
    const uint8_t* p10 = LayerPixel(source, 2 * x + 1, 2 * y);
    const uint8_t* p01 = LayerPixel(source, 2 * x, 2 * y + 1);
    const uint8_t* p11 = LayerPixel(source, 2 * x + 1, 2 * y + 1);
    for (int c = 0; c < 3; ++c) out[c] = uint8_t((p00[c] + p10[c] + p01[c] + p11[c]) >> 2);
  });
}

// The offset is added to the position read, so a positive dx moves the picture to the left. A
// negative offset becomes a large unsigned number that wraps to the same pixel.
void Shift(int32_t source, int32_t destination, int32_t dx, int32_t dy) {
  ThroughScratch(destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    std::memcpy(out, LayerPixel(source, x + uint32_t(dx), y + uint32_t(dy)), 3);
  });
}

void Scatter(int32_t source, int32_t destination, int32_t seed, int32_t bits) {
  SeedLayerRandom(uint32_t(seed));
  // More bits mean a smaller shift and a wider scatter; the clamp keeps the shift within 0..16.
  const int32_t shift = 16 - std::clamp(bits, 0, 16);
  ThroughScratch(destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    // Two draws for each pixel, x before y: changing their number or order changes the picture a
    // seed gives. With shift 12, a draw of 32766 gives 1048575, which wraps like -1.
    const uint32_t r1 = LayerRandom(), r2 = LayerRandom();
    // Unsigned shifts of the signed offsets: modulo the layer size, the floor of the division.
    const uint32_t ox = (r1 - 32767u) >> shift, oy = (r2 - 32767u) >> shift;
    std::memcpy(out, LayerPixel(source, x + ox, y + oy), 3);
  });
}

// One map value drives both axes, so the displacement runs along the direction (fx, fy). A value
// of 200 with fx = 0.05 reads 10 pixels further right, and a black map pixel reads its own
// position. The map may also be the destination, as it is not written until the end.
void Displace(int32_t source, int32_t map, int32_t destination, float fx, float fy) {
  ThroughScratch(destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    const uint8_t* m = LayerPixel(map, x, y);
    const float v = std::max(m[0], std::max(m[1], m[2]));  // the HSV value
    SampleLayer(source, float(x + double(v) * fx), float(y + double(v) * fy), out);
  });
}

// Rows become circles around the centre and columns become angles. The radius grows from 1 in row
// 0 by a constant factor per row: at height 256, row 128 reads about 23 pixels from the centre.
// The angle step comes from the height as well, so a row makes exactly one turn when width and
// height are equal.
void LogPolar(int32_t source, int32_t destination) {
  const TextureLayers& l = Layers();
  const float k = float(2 * std::numbers::pi / l.height);
  const int32_t halfW = l.width / 2, halfH = l.height / 2;
  ThroughScratch(destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    const float r = float(std::exp(double(y) * k)), a = float(double(x) * k);
    SampleLayer(source, float(r * std::cos(double(a)) + halfW), float(r * std::sin(double(a)) + halfH), out);
  });
}

void SineDistort(int32_t source, int32_t destination, float a, float b, float c, float d) {
  const TextureLayers& l = Layers();
  // The vertical offset depends on x alone, so it is computed once per column; the horizontal one
  // depends on y.
  std::vector<double> column(size_t(l.width));
  for (int32_t x = 0; x < l.width; ++x) column[size_t(x)] = std::sin(double(x) * c) * d;
  FromScratch(source, destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    SampleLayer(kScratchLayer, float(x + std::sin(double(y) * a) * b), float(y + column[x]), out);
  });
}

void Twirl(int32_t source, int32_t destination, float strength, float falloff) {
  const TextureLayers& l = Layers();
  // A larger falloff weakens the rotation everywhere. At 256 x 256 with falloff 1, strength 0.01
  // turns the centre by about 0.45 radians, and a pixel 64 away by a quarter of that.
  const float k = float(1.0 / (std::sqrt(2.0 * l.width * l.height) * falloff));
  const int32_t halfW = l.width / 2, halfH = l.height / 2;
  FromScratch(source, destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    const int32_t dx = int32_t(x) - halfW, dy = int32_t(y) - halfH;
    const float u = float(halfW - double(ApproxSqrt(float(dx * dx + dy * dy))));
    // At a distance of halfW or more there is no rotation. The angle falls to 0 at that circle, so
    // no seam shows there.
    if (u <= 0) return SampleLayer(kScratchLayer, float(x), float(y), out);
    const float angle = float(double(strength) * u * u * k);
    const double cosine = std::cos(double(angle)), sine = std::sin(double(angle));
    SampleLayer(kScratchLayer, float(halfW + dx * cosine - dy * sine), float(halfH + dx * sine + dy * cosine),
                out);
  });
}

void Tunnel(int32_t source, int32_t destination, float depth) {
  const TextureLayers& l = Layers();
  const float ku = float(l.width / 6.283185307);
  const int32_t halfW = l.width / 2, halfH = l.height / 2;
  // Kept outside the place function so that the centre column can reuse the values of the pixel
  // before it.
  float u = 0, v = 0;
  FromScratch(source, destination, [&](uint32_t x, uint32_t y, uint8_t* out) {
    const int32_t dx = int32_t(x) - halfW, dy = int32_t(y) - halfH;
    // On the centre column nothing is recomputed: the pixel repeats the one to its left.
    if (dx != 0) {
      const float inv = float(1.0 / dx);
      const float a = float(std::atan(double(dy) * inv));
      // The arctangent covers only half a turn, a span of width / 2 after scaling. Adding halfW
      // for the right side lets the two halves together cover the width once.
      u = inv < 0 ? float(double(ku) * a) : float(halfW + double(ku) * a);
      // Equals depth divided by the distance from the centre, without its sign: dx = 3, dy = 4 and
      // depth 1000 give 0.6 * 1000 / 3 = 200.
      v = float(std::fabs(std::cos(double(a)) * depth * inv));
    }
    SampleLayer(kScratchLayer, u, v, out);
  });
}

void Kaleidoscope(int32_t source, int32_t destination, int32_t quadrant) {
  if (quadrant < 1 || quadrant > 4) return;  // no quarter to copy
  const TextureLayers& l = Layers();
  const int32_t q = quadrant - 1, halfW = l.width / 2, halfH = l.height / 2;
  const size_t half = size_t(halfW) * 3;
  if (source != destination)
    for (int32_t y = (q / 2) * halfH; y < (q / 2 + 1) * halfH; ++y)
      std::memcpy(LayerPixel(destination, uint32_t((q % 2) * halfW), uint32_t(y)),
                  LayerPixel(source, uint32_t((q % 2) * halfW), uint32_t(y)), half);
  const auto at = [&](int32_t x, int32_t y) { return LayerPixel(destination, uint32_t(x), uint32_t(y)); };
  for (int32_t step : {q, (q + 1) % 4, (q + 2) % 4})
    for (int32_t y = 0; y < halfH; ++y) switch (step) {
        // Left-right mirroring goes pixel by pixel, which reverses the columns but keeps the
        // channel order inside each pixel.
        case 0:  // top-left into top-right
          for (int32_t x = 0; x < halfW; ++x) std::memcpy(at(l.width - 1 - x, y), at(x, y), 3);
          break;
        // Top-bottom mirroring leaves the columns in order, so half a row is copied at once.
        case 1:  // top-right into bottom-right
          std::memcpy(at(halfW, l.height - 1 - y), at(halfW, y), half);
          break;
        case 2:  // bottom-right into bottom-left
          for (int32_t x = 0; x < halfW; ++x)
            std::memcpy(at(x, halfH + y), at(l.width - 1 - x, halfH + y), 3);
          break;
        case 3:  // bottom-left into top-left
          std::memcpy(at(0, y), at(0, l.height - 1 - y), half);
          break;
      }
}

}  // namespace glozmu
