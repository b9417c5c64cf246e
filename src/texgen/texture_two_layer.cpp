// Two-layer operations: per pixel and channel, A from layer a and B from layer b, each scaled by
// its factor, into the destination.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/rounding.h"
#include "core/warnings.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

template <typename Combine>
void EachByte(int32_t a, int32_t b, int32_t destination, Combine combine) {
  const uint8_t* pa = LayerPixels(a);
  const uint8_t* pb = LayerPixels(b);
  uint8_t* out = LayerPixels(destination);
  const size_t bytes = LayerBytes();
  for (size_t i = 0; i < bytes; ++i) out[i] = combine(pa[i], pb[i]);
}

}  // namespace

void Mix(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  EachByte(a, b, destination, [=](int A, int B) { return ClampedByte(A * double(fa) + B * double(fb)); });
}

void Multiply(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  const double factor = double(fa) * fb / 255;
  EachByte(a, b, destination, [=](int A, int B) { return ClampedByte(double(A * B) * factor); });
}

void MinSelect(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  EachByte(a, b, destination, [=](int A, int B) { return uint8_t(B * double(fb) > A * double(fa) ? A : B); });
}

void MaxSelect(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  EachByte(a, b, destination,
           [=](int A, int B) { return uint8_t(B * double(fb) >= A * double(fa) ? B : A); });
}

void Xor(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  EachByte(a, b, destination,
           [=](int A, int B) { return uint8_t(TruncInt(A * double(fa)) ^ TruncInt(B * double(fb))); });
}

void Or(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  EachByte(a, b, destination,
           [=](int A, int B) { return uint8_t(TruncInt(A * double(fa)) | TruncInt(B * double(fb))); });
}

void And(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  EachByte(a, b, destination,
           [=](int A, int B) { return uint8_t(TruncInt(A * double(fa)) & TruncInt(B * double(fb))); });
}

void Dissolve(int32_t a, int32_t b, int32_t destination, float fa, float fb) {
  const TextureLayers& l = gTextureGenerator.layers;
  std::memset(LayerPixels(kScratchLayer), 127, LayerBytes());
  SeedLayerRandom(45390954);
  // Each round copies two pixels, and every round counts: the last copy to a place wins. Beyond
  // 4096 rounds a pixel (a factor of 2,730) or 2^31 rounds in all (a factor of 85 on 4096 x 4096
  // layers) one operation would run for minutes; counts are limited there.
  const int64_t pixels = int64_t(l.width) * l.height;
  const int64_t limit = std::min(4096 * pixels, int64_t(1) << 31);
  const auto rounds = [&](float f) -> int64_t {
    const double wanted = double(pixels) * f * 1.5;
    if (!(wanted > 0)) return 0;
    if (wanted > double(limit)) {
      Warn("texture Dissolve: factor %g limited to %lld rounds", double(f), static_cast<long long>(limit));
      return limit;
    }
    return RoundHalfEven(wanted);
  };
  const int64_t roundsA = rounds(fa), roundsB = rounds(fb);
  // Two pixels of `from` into layer 5 at the same places; each place from two draws, the first
  // shifted right by one for the first place and the second by two for the second. A's draws
  // give x then y, B's y then x.
  const auto copyTwo = [&](int32_t from, bool xFirst) {
    for (uint32_t shift : {1u, 0u}) {
      const uint32_t first = LayerRandom() >> shift, second = LayerRandom() >> (2 - 2 * shift);
      const uint32_t x = (xFirst ? first : second) & l.maskX, y = (xFirst ? second : first) & l.maskY;
      std::memcpy(LayerPixel(kScratchLayer, x, y), LayerPixel(from, x, y), 3);
    }
  };
  for (int64_t doneA = 0, doneB = 0; doneA < roundsA || doneB < roundsB;) {
    if (doneA < roundsA) {
      copyTwo(a, true);
      ++doneA;
    }
    if (doneB < roundsB) {
      copyTwo(b, false);
      ++doneB;
    }
  }
  CopyLayer(kScratchLayer, destination);
}

}  // namespace glozmu
