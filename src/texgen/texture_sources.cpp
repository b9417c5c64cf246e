// Source operations: they fill a layer from nothing but their arguments and the random generator.
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

const TextureLayers& Layers() { return gTextureGenerator.layers; }

void SetPixel(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

// Cosine fractions of i / step for the last `count` values of i below step: with steps larger
// than the layer, the earlier ones are overwritten within the same cell and need no work.
std::vector<float> StepFractions(int32_t step, int32_t count) {
  std::vector<float> fractions(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k)
    fractions[size_t(k)] = CosineFraction(float(double(step - count + k) / step));
  return fractions;
}

// Four points at once, two in each SSE2 register, each lane exactly the scalar iteration: z
// starts at c; before each of at most 256 steps z = z^2 + c (in double, each part rounded to
// float) the point escapes when |z|^2 > 16. counts[k] = the steps done before it escaped, or 256.
void EscapeCounts(const float* cx, float cy, int32_t* counts) {
  const auto toFloat = [](__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); };
  const __m128d cr[2] = {_mm_set_pd(cx[1], cx[0]), _mm_set_pd(cx[3], cx[2])};
  const __m128d ci = _mm_set1_pd(cy), two = _mm_set1_pd(2.0), limit = _mm_set1_pd(16.0);
  __m128d zr[2] = {cr[0], cr[1]}, zi[2] = {ci, ci};
  int active = 15;
  for (int k = 0; k < 4; ++k) counts[k] = 256;
  for (int32_t step = 0; step < 256 && active != 0; ++step)
    for (int v = 0; v < 2; ++v) {
      const __m128d rr = _mm_mul_pd(zr[v], zr[v]), ii = _mm_mul_pd(zi[v], zi[v]);
      const int out = (_mm_movemask_pd(_mm_cmpgt_pd(_mm_add_pd(rr, ii), limit)) << (2 * v)) & active;
      for (int k = 0; k < 4; ++k)
        if (out & (1 << k)) counts[k] = step;
      active &= ~out;
      const __m128d next = toFloat(_mm_add_pd(_mm_sub_pd(rr, ii), cr[v]));
      zi[v] = toFloat(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(two, zr[v]), zi[v]), ci));
      zr[v] = next;
    }
}

}  // namespace

void Noise(int32_t layer, int32_t step, int32_t seed, int32_t levels, bool colour) {
  const TextureLayers& l = Layers();
  std::memset(LayerPixels(layer), 0, LayerBytes());
  if (seed != 0) SeedLayerRandom(uint32_t(seed));
  step = std::max(step, 1);  // a step below one pixel would never leave the first grid point
  const uint32_t mask = uint32_t(levels) - 1;
  for (int64_t y = 0; y < l.height; y += step)
    for (int64_t x = 0; x < l.width; x += step) {
      const uint8_t r = uint8_t(LayerRandom() & mask);
      if (colour) {
        const uint8_t g = uint8_t(LayerRandom() & mask);
        SetPixel(LayerPixel(layer, uint32_t(x), uint32_t(y)), r, g, uint8_t(LayerRandom() & mask));
      } else {
        SetPixel(LayerPixel(layer, uint32_t(x), uint32_t(y)), r, r, r);
      }
    }
  if (step == 1) return;
  // Each cell, in grid order, from its four corners read before it is written; a cell wider than
  // the layer wraps onto itself and only its last `l.width` columns (rows) remain.
  const int32_t columns = std::min(step, l.width), rows = std::min(step, l.height);
  const std::vector<float> a = StepFractions(step, columns), b = StepFractions(step, rows);
  const uint32_t firstI = uint32_t(step - columns), firstJ = uint32_t(step - rows);
  // Every cell blends with the same weights at the same (i, j): one table of them unless it is large.
  const bool tabled = int64_t(columns) * rows <= 65536;
  std::vector<BlendWeights> weights(tabled ? size_t(columns) * size_t(rows) : 0);
  for (size_t k = 0; k < weights.size(); ++k)
    weights[k] = CosineWeights(a[k % size_t(columns)], b[k / size_t(columns)]);
  for (int64_t y = 0; y < l.height; y += step)
    for (int64_t x = 0; x < l.width; x += step) {
      const uint32_t x0 = uint32_t(x), y0 = uint32_t(y), x1 = x0 + uint32_t(step), y1 = y0 + uint32_t(step);
      uint8_t corners[4][3];
      std::memcpy(corners[0], LayerPixel(layer, x0, y0), 3);
      std::memcpy(corners[1], LayerPixel(layer, x1, y0), 3);
      std::memcpy(corners[2], LayerPixel(layer, x0, y1), 3);
      std::memcpy(corners[3], LayerPixel(layer, x1, y1), 3);
      for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i)
          BlendPixels(corners[0], corners[1], corners[2], corners[3],
                      tabled ? weights[size_t(j) * size_t(columns) + size_t(i)]
                             : CosineWeights(a[size_t(i)], b[size_t(j)]),
                      LayerPixel(layer, x0 + firstI + uint32_t(i), y0 + firstJ + uint32_t(j)));
    }
}

void FractalNoise(int32_t layer, int32_t step, int32_t seed, int32_t levels, int32_t persistence,
                  int32_t octaves, bool colour) {
  // From a step of at least one the halving ends within 31 octaves, whatever their count.
  step = std::max(step, 1);
  Noise(layer, step, seed, 1, colour);
  uint32_t octaveLevels = uint32_t(levels);
  uint8_t* p = LayerPixels(layer);
  const uint8_t* add = LayerPixels(kScratchLayer);
  const size_t bytes = LayerBytes();
  for (int64_t octave = 1; octave < octaves; ++octave) {
    octaveLevels = (octaveLevels * uint32_t(persistence)) >> 8;
    if (octaveLevels == 0) break;
    step >>= 1;
    if (step == 0) break;
    Noise(kScratchLayer, step, 0, int32_t(octaveLevels), colour);
    for (size_t i = 0; i < bytes; ++i) p[i] = uint8_t(std::min(p[i] + add[i], 255));
  }
}

void SinePlasma(int32_t layer, float fx, float fy, float amplitude) {
  const TextureLayers& l = Layers();
  std::vector<double> column(size_t(l.width));
  for (int32_t x = 0; x < l.width; ++x) column[size_t(x)] = std::sin(double(x) * fx) * 63.5;
  for (int32_t y = 0; y < l.height; ++y) {
    const float row = float(std::sin(double(y) * fy) * 63.5 + 127.0);
    uint8_t* p = LayerPixel(layer, 0, uint32_t(y));
    for (int32_t x = 0; x < l.width; ++x, p += 3) {
      const uint8_t v = uint8_t(TruncInt((column[size_t(x)] + row) * amplitude / 256.0));
      SetPixel(p, v, v, v);
    }
  }
}

void RadialSpot(int32_t layer, float k) {
  const TextureLayers& l = Layers();
  const int32_t halfW = l.width / 2, halfH = l.height / 2;
  for (int32_t y = 0; y < l.height; ++y) {
    const float ny = float(double(y - halfH) / halfH);
    uint8_t* p = LayerPixel(layer, 0, uint32_t(y));
    for (int32_t x = 0; x < l.width; ++x, p += 3) {
      const float nx = float(double(x - halfW) / halfW);
      const float v = float(255.0 - double(k) * 180.0 * ApproxSqrt(float(double(nx) * nx + double(ny) * ny)));
      // A 1-pixel side makes 0 / 0: NaN falls through to white.
      const uint8_t grey = v < 0 ? 0 : v <= 255 ? uint8_t(TruncInt(v)) : 255;
      SetPixel(p, grey, grey, grey);
    }
  }
}

void Fill(int32_t layer, int32_t red, int32_t green, int32_t blue) {
  uint8_t* p = LayerPixels(layer);
  const size_t bytes = LayerBytes();
  for (size_t i = 0; i < bytes; i += 3) SetPixel(p + i, uint8_t(red), uint8_t(green), uint8_t(blue));
}

void Checker(int32_t layer, int32_t cellWidth, int32_t cellHeight, LayerColour colour1, LayerColour colour2) {
  if (cellWidth == 0 || cellHeight == 0) return;  // no cells to count
  const TextureLayers& l = Layers();
  LayerColour a = colour1, b = colour2, current = colour1;
  const auto swap = [&] {
    current = a;
    std::swap(a, b);
  };
  // With an even number of whole cells and a partial one, a row ends on the colour it started with.
  const bool odd = (l.width / cellWidth) % 2 == 0 && l.width % cellWidth != 0;
  uint8_t* p = LayerPixels(layer);
  for (int32_t y = 0; y < l.height; ++y) {
    if (y % cellHeight == 0) swap();
    for (int32_t x = 0; x < l.width; ++x, p += 3) {
      if (x % cellWidth == 0) swap();
      std::memcpy(p, current.data(), 3);
    }
    if (odd) swap();
  }
}

void Blobs(int32_t layer, int32_t seed, int32_t count, bool colour) {
  const TextureLayers& l = Layers();
  SeedLayerRandom(uint32_t(seed));
  struct Blob {
    int32_t cx, cy;
    float intensity[3];
  };
  Blob blobs[16];
  count = std::clamp(count, 0, 16);
  const auto intensity = [] { return float(((LayerRandom() & 255) / 255.0 + 0.1) * 150.0); };
  const int32_t channels = colour ? 3 : 1;
  for (int32_t k = 0; k < count; ++k) {
    Blob& blob = blobs[k];
    blob.cx = int32_t((LayerRandom() * uint32_t(l.width) / 256) & l.maskX);
    blob.cy = int32_t((LayerRandom() * uint32_t(l.height) / 256) & l.maskY);
    for (int32_t c = 0; c < channels; ++c) blob.intensity[c] = intensity();
  }
  const double area = double(l.width) * l.height * 0.333333;
  // The falloff is not cut off beyond f = 1: far blobs darken.
  const auto falloff = [area](int32_t squaredDistance) {
    const float f = float(double(squaredDistance) / area);
    return float(-0.444444 * f * f * f + 1.888888 * f * f - 2.444444 * f + 1);
  };
  // It depends only on the squared distance: a table of it when that is less work than one a
  // pixel and blob.
  const int64_t largest = int64_t(l.width - 1) * (l.width - 1) + int64_t(l.height - 1) * (l.height - 1);
  std::vector<float> table;
  if (largest < (int64_t(1) << 22) && largest < int64_t(count) * l.width * l.height) {
    table.resize(size_t(largest) + 1);
    for (size_t d = 0; d < table.size(); ++d) table[d] = falloff(int32_t(d));
  }
  uint8_t* p = LayerPixels(layer);
  for (int32_t y = 0; y < l.height; ++y)
    for (int32_t x = 0; x < l.width; ++x, p += 3) {
      float sum[3] = {0, 0, 0};
      for (int32_t k = 0; k < count; ++k) {
        const Blob& blob = blobs[k];
        const int32_t dx = blob.cx - x, dy = blob.cy - y;
        const int32_t squaredDistance = dx * dx + dy * dy;
        const float w = table.empty() ? falloff(squaredDistance) : table[size_t(squaredDistance)];
        for (int32_t c = 0; c < channels; ++c) sum[c] = float(sum[c] + double(blob.intensity[c]) * w);
      }
      p[0] = ClampedByte(sum[0]);
      p[1] = colour ? ClampedByte(sum[1]) : p[0];
      p[2] = colour ? ClampedByte(sum[2]) : p[0];
    }
}

void Mandelbrot(int32_t layer, float xMin, float yMin, float xMax, float yMax) {
  const TextureLayers& l = Layers();
  const float stepX = float((double(xMax) - xMin) / l.width), stepY = float((double(yMax) - yMin) / l.height);
  // Every row starts again at x min: the row's c values once, padded to whole groups of four.
  std::vector<float> rowX((size_t(l.width) + 3) & ~size_t(3), xMin);
  float cx = xMin;
  for (int32_t x = 0; x < l.width; ++x) {
    rowX[size_t(x)] = cx;
    cx = float(double(cx) + stepX);
  }
  uint8_t* p = LayerPixels(layer);
  float cy = yMin;
  for (int32_t y = 0; y < l.height; ++y) {
    for (size_t x = 0; x < rowX.size(); x += 4) {
      int32_t counts[4];
      EscapeCounts(&rowX[x], cy, counts);
      for (size_t k = 0; k < 4 && x + k < size_t(l.width); ++k, p += 3) {
        const int32_t n = std::min(counts[k], 255);
        SetPixel(p, uint8_t(n), uint8_t(255 - n), uint8_t(255 - n));
      }
    }
    cy = float(double(cy) + stepY);
  }
}

void CellularAutomaton(int32_t layer, int32_t seed, int32_t rule) {
  const TextureLayers& l = Layers();
  SeedLayerRandom(uint32_t(seed));
  std::memset(LayerPixels(layer), 0, LayerBytes());
  for (int32_t x = 0; x < l.width; ++x)
    if (LayerRandom() < 1024) SetPixel(LayerPixel(layer, uint32_t(x), 0), 255, 255, 255);
  for (int32_t y = 1; y < l.height; ++y) {
    const uint8_t* above = LayerPixel(layer, 0, uint32_t(y - 1));
    uint8_t* p = LayerPixel(layer, 0, uint32_t(y));
    for (uint32_t x = 0; x < uint32_t(l.width); ++x) {
      const uint32_t index = (above[((x - 1) & l.maskX) * 3] != 0) + 2 * (above[x * 3] != 0) +
                             4 * (above[((x + 1) & l.maskX) * 3] != 0);
      if ((uint32_t(rule) >> index) & 1) SetPixel(p + x * 3, 255, 255, 255);
    }
  }
}

}  // namespace glozmu
