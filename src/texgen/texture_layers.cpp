#include "texgen/texture_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace glozmu {

TextureGeneratorState gTextureGenerator;

void ResetTextureGenerator() { gTextureGenerator = TextureGeneratorState{}; }

namespace {

bool IsLayerSide(int32_t side) { return side >= 1 && side <= kLargestLayerSide && (side & (side - 1)) == 0; }

// Hues of 2^27 degrees and more are no longer stepped by 360 exactly (and from about 2^33 a step
// does not change them at all), so they are taken modulo 360 at once; below that the stepwise
// additions and subtractions are exact except the last addition, which is rounded as stored.
constexpr double kExactHueSteps = 134217728.0;

float WrapHue(float h) {
  if (h >= 0 && h < 360) return h;  // the common case, without a division
  // A hue that is not a number has no place on the circle: count it as red.
  if (!std::isfinite(h)) return 0;
  double whole = h;
  if (std::fabs(whole) >= kExactHueSteps) whole = std::fmod(whole, 360.0);
  if (whole < 0) {
    whole = std::fmod(whole, 360.0);  // the value the additions reach just below 0, exactly
    h = whole < 0 ? float(whole + 360.0) : 0.0f;
  } else {
    h = float(std::fmod(whole, 360.0));
  }
  while (h >= 360) h = float(double(h) - 360.0);
  return h;
}

}  // namespace

bool CreateTextureLayers(int32_t width, int32_t height) {
  TextureLayers& l = gTextureGenerator.layers;
  for (TextureProgramRecord& record : gTextureGenerator.program.records) record.count = 0;
  if (!IsLayerSide(width) || !IsLayerSide(height)) {
    ReleaseTextureLayers();
    return false;
  }
  const size_t bytes = size_t(width) * size_t(height) * 3;
  for (int32_t i = 0; i < kTextureLayerCount; ++i) {
    l.layer[size_t(i)].resize(bytes);
    if (i != kScratchLayer) std::fill(l.layer[size_t(i)].begin(), l.layer[size_t(i)].end(), uint8_t(0));
  }
  l.width = width;
  l.height = height;
  l.maskX = uint32_t(width - 1);
  l.maskY = uint32_t(height - 1);
  return true;
}

void ReleaseTextureLayers() {
  TextureLayers& l = gTextureGenerator.layers;
  for (std::vector<uint8_t>& layer : l.layer) std::vector<uint8_t>().swap(layer);
  l.width = l.height = 0;
  l.maskX = l.maskY = 0;
}

bool TextureLayersExist() { return gTextureGenerator.layers.width > 0; }

void CopyLayer(int32_t from, int32_t to) {
  if (from != to) std::memcpy(LayerPixels(to), LayerPixels(from), LayerBytes());
}

float CosineFraction(float f) { return float((1.0 - std::cos(double(f) * std::numbers::pi)) * 0.5); }

void CosineBlend(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, float fx,
                 float fy, uint8_t* out) {
  BlendPixels(p00, p10, p01, p11, CosineWeights(CosineFraction(fx), CosineFraction(fy)), out);
}

void SampleLayer(int32_t layer, float x, float y, uint8_t* out) {
  const int32_t ix = TruncInt(x), iy = TruncInt(y);
  const float fx = float(double(x) - ix), fy = float(double(y) - iy);
  const uint32_t x0 = uint32_t(ix), y0 = uint32_t(iy);
  CosineBlend(LayerPixel(layer, x0, y0), LayerPixel(layer, x0 + 1, y0), LayerPixel(layer, x0, y0 + 1),
              LayerPixel(layer, x0 + 1, y0 + 1), fx, fy, out);
}

float ApproxSqrt(float v) {
  constexpr uint32_t kOne = 0x3F800000u;  // the bits of 1.0f
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  const int32_t halved = int32_t(bits - kOne) >> 1;  // arithmetic shift
  const uint32_t result = uint32_t(halved) + kOne;
  float out;
  std::memcpy(&out, &result, 4);
  return out;
}

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v) {
  const float max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
  v = max;
  s = max == 0 ? 0.0f : float((double(max) - min) / max);
  if (s == 0) {
    h = -1;
    return;
  }
  const float d = float(double(max) - min);
  const float rc = float(double(max) - r), gc = float(double(max) - g), bc = float(double(max) - b);
  if (r == max)
    h = float((double(bc) - gc) / d);
  else if (g == max)
    h = float(2.0 + (double(rc) - bc) / d);
  else
    h = float(4.0 + (double(gc) - rc) / d);
  h = WrapHue(float(double(h) * 60.0));
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
  h = WrapHue(h);
  if (s == 0) {
    r = g = b = v;
    return;
  }
  const float sector = float(double(h) * 0.016666667);
  const int32_t i = TruncInt(sector);
  const float f = float(double(sector) - i);
  const float p = float(double(v) * (1.0 - s));
  const float q = float(double(v) * (1.0 - double(s) * f));
  const float t = float(double(v) * (1.0 - double(s) * (1.0 - f)));
  switch (i) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;  // 5: a hue below 360 never reaches sector 6
  }
}

uint32_t IntSqrt(uint32_t n) {
  if (n == 0) return 0;
  uint32_t r = n, p = 0;
  for (;;) {
    // In 64 bits: n / r + r must not wrap to 0 for n near 2^32 (a division by zero next).
    const uint32_t next = uint32_t((uint64_t(n / r) + r) >> 1);
    if (p - next <= 1) return next;
    p = r = next;
  }
}

}  // namespace glozmu
