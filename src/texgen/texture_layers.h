// The procedural texture generator's machine: six RGB work layers of one common size, the stored
// program that runs on them, and the generator's own random numbers. Layer 4 is the output that
// materials and the terrain recipes read; layer 5 is scratch space that operations copy their
// source into before looking at neighbours, so that in-place use gives the same result.
//
// Every coordinate is wrapped with the masks (width - 1, height - 1), so the sides must be powers
// of two; layers of any other size are refused. Reals follow the engine's float rule: each named
// real is a 32-bit float, each expression is evaluated in double and rounded when it is stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/random.h"

namespace glozmu {

constexpr int32_t kTextureLayerCount = 6;
constexpr int32_t kOutputLayer = 4;
constexpr int32_t kScratchLayer = 5;
// Larger sides are refused: six layers of 4096 x 4096 already take 288 MiB.
constexpr int32_t kLargestLayerSide = 4096;

struct TextureLayers {
  std::array<std::vector<uint8_t>, kTextureLayerCount> layer;  // width * height * 3 bytes, row 0 first
  int32_t width = 0, height = 0;                               // 0 while no layers exist
  uint32_t maskX = 0, maskY = 0;                               // width - 1, height - 1
};

// The byte image of a .TEX file: five records run one after the other, each its first `count`
// operations in order.
constexpr int32_t kProgramRecords = 5;
constexpr int32_t kRecordOperations = 100;
constexpr int32_t kOperationParameters = 10;
struct TextureProgramRecord {
  int32_t count;  // 0 .. 100; outside that range it is clamped when run
  int32_t opcodes[kRecordOperations];
  float parameters[kRecordOperations][kOperationParameters];
};
struct TextureProgram {
  TextureProgramRecord records[kProgramRecords];
};
constexpr size_t kTextureProgramSize = 22020;
static_assert(sizeof(TextureProgram) == kTextureProgramSize, "the program is the file's byte image");

// The generator's state. The random state starts at 0 and persists across operations and
// textures: a zero state stays zero, so random operations give zeros until one of them seeds it.
struct TextureGeneratorState {
  TextureLayers layers;
  TextureProgram program{};
  MultiplicativeRandom random;  // LayerRandom
};
extern TextureGeneratorState gTextureGenerator;
void ResetTextureGenerator();

// Resizes the six layers, clears layers 0 to 4 (layer 5 keeps what it held), sets every record's
// operation count to 0. Sides that are not powers of two from 1 to kLargestLayerSide are refused:
// the layers are released and false is returned.
bool CreateTextureLayers(int32_t width, int32_t height);
void ReleaseTextureLayers();
bool TextureLayersExist();

// One draw: state = state * 22,695,477 modulo 2^32, returns state >> 16.
inline uint32_t LayerRandom() { return gTextureGenerator.random.Next(); }
inline void SeedLayerRandom(uint32_t seed) { gTextureGenerator.random.state = seed; }

inline uint8_t* LayerPixels(int32_t layer) { return gTextureGenerator.layers.layer[size_t(layer)].data(); }
inline uint8_t* LayerPixel(int32_t layer, uint32_t x, uint32_t y) {
  const TextureLayers& l = gTextureGenerator.layers;
  return LayerPixels(layer) + (size_t(y & l.maskY) * size_t(l.width) + (x & l.maskX)) * 3;
}
inline size_t LayerBytes() {
  return size_t(gTextureGenerator.layers.width) * size_t(gTextureGenerator.layers.height) * 3;
}
// Copies a whole layer onto another (nothing when they are the same).
void CopyLayer(int32_t from, int32_t to);

// Conversions of the generator: truncation toward zero to 32 bits, where NaN and values beyond
// the range give INT32_MIN as the processor's conversion does; and the clamped byte (0 at or
// below 0, 255 at or above 255, truncated in between). A formula reaches ClampedByte unrounded:
// rounding it to a float first can carry 180.9999996 up to 181; only a named float real (an
// accumulator, a weight) arrives as the float it is.
inline int32_t TruncInt(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
  return int32_t(x);
}
inline uint8_t ClampedByte(double value) {
  if (value <= 0) return 0;
  if (value >= 255) return 255;
  return uint8_t(TruncInt(value));  // NaN gives the low byte of INT32_MIN, 0
}

// Blend of four RGB pixels with cosine-shaped weights: a = (1 - cos(fx pi)) / 2, likewise b, the
// four weights stored as floats, each channel truncated. The pieces are public so that loops with
// repeating fractions compute each cosine once.
struct BlendWeights {
  float w00, w10, w01, w11;
};
float CosineFraction(float f);  // (1 - cos(f pi)) / 2
inline BlendWeights CosineWeights(float a, float b) {
  return {float((1.0 - a) * (1.0 - b)), float(a * (1.0 - b)), float((1.0 - a) * double(b)),
          float(double(a) * b)};
}
inline void BlendPixels(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11,
                        const BlendWeights& w, uint8_t* out) {
  for (int c = 0; c < 3; ++c)
    out[c] = uint8_t(TruncInt(p00[c] * double(w.w00) + p10[c] * double(w.w10) + p01[c] * double(w.w01) +
                              p11[c] * double(w.w11)));
}
void CosineBlend(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, float fx,
                 float fy, uint8_t* out);
// The layer at a real position: the corners around (trunc x, trunc y), wrapped, blended with the
// fractions x - trunc x and y - trunc y (negative left of and above the origin).
void SampleLayer(int32_t layer, float x, float y, uint8_t* out);
// Square root from the float's bits: ((bits - bits(1.0)) >> 1) + bits(1.0).
float ApproxSqrt(float v);
// Hue in degrees [0, 360) (-1 for greys), saturation 0..1, value as given (0..255).
void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);
// Newton's integer square root.
uint32_t IntSqrt(uint32_t n);

}  // namespace glozmu
