// The warp several pixels a step, written once for the SSSE3 (4 pixels) and AVX2 (8 pixels) forms.
// Only warp_ssse3.cpp and warp_avx2.cpp include it, each compiled for its instruction set with an
// ops struct L that names the intrinsics at its width; everything here has internal linkage so no
// code built for a newer processor can stand in for the baseline's.
//
// The bytes equal the portable rule's:
// - Blended coordinates: pmaddwd of (a, b) pairs with (32767 - t, t). Entries lie in 0..32639 and
//   the weights in 0..32767, so the signed products and their sum stay below 2^31, as in the rule's
//   unsigned arithmetic; after >> 15 each fits a signed 16-bit lane.
// - Each filter step w0 * p + w1 * q (w0 + w1 = 255) is pmaddubsw of the unsigned weight bytes with
//   the signed bytes p - 128, q - 128. That sum is the true one less 128 * 255 = 32640 and lies in
//   -32640..32385, so it never saturates.
// - The vertical step keeps its result biased by 127: pmulhrsw by 128 gives (S + 128) >> 8, and
//   S + 128 = v * 256 + (true mod 256) - 127 * 256, so that is v - 127 in -127..127, the signed byte
//   the horizontal step multiplies. Its sum is then the true one less 127 * 255 = 32385.
#pragma once

#include <tmmintrin.h>

#include <cstdint>

#include "layers2d/warp.h"

// The operations WarpLanes asks of its ops struct that differ only in the intrinsics' prefix P
// (_mm_ or _mm256_) and whole-register suffix S (si128 or si256); the struct adds V, kPixels, Mask
// and Quads.
#define GLOZMU_WARP_LANE_OPS(P, S)                                                    \
  static V Set32(int32_t v) { return P##set1_epi32(v); }                              \
  static V Set16(int16_t v) { return P##set1_epi16(v); }                              \
  static V Load(const void* p) { return P##loadu_##S(static_cast<const V*>(p)); }     \
  static void Store(void* p, V v) { P##storeu_##S(static_cast<V*>(p), v); }           \
  static V UnpackLo16(V a, V b) { return P##unpacklo_epi16(a, b); }                   \
  static V UnpackHi16(V a, V b) { return P##unpackhi_epi16(a, b); }                   \
  static V Madd16(V a, V b) { return P##madd_epi16(a, b); }                           \
  static V MaddBytes(V weights, V bytes) { return P##maddubs_epi16(weights, bytes); } \
  static V Shr32(V a, int n) { return P##srli_epi32(a, n); }                          \
  static V Shr16(V a, int n) { return P##srli_epi16(a, n); }                          \
  static V Packs32(V a, V b) { return P##packs_epi32(a, b); }                         \
  static V Packs16(V a, V b) { return P##packs_epi16(a, b); }                         \
  static V Packus16(V a, V b) { return P##packus_epi16(a, b); }                       \
  static V And(V a, V b) { return P##and_##S(a, b); }                                 \
  static V Xor(V a, V b) { return P##xor_##S(a, b); }                                 \
  static V Add16(V a, V b) { return P##add_epi16(a, b); }                             \
  static V MulRound16(V a, V b) { return P##mulhrs_epi16(a, b); }                     \
  static V Mul16(V a, V b) { return P##mullo_epi16(a, b); }                           \
  static V Shuffle8(V a, V order) { return P##shuffle_epi8(a, order); }

namespace glozmu {
namespace {

// Byte orders within one 128-bit lane. The pixel quad holds the top pair (p00, p01) and the bottom
// pair (p10, p11); the filter wants each channel's (top, bottom) bytes side by side, left column
// and right column alternating, so that packing two pixels' results interleaves their columns.
alignas(16) constexpr int8_t kVerticalPairs[16] = {0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15};

// The weights word of pixel k is (255 - fy, fy) in its low half and (255 - fx, fx) in its high half.
constexpr int8_t kVerticalWeights[4][16] = {{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
                                            {4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5},
                                            {8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9},
                                            {12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13}};
constexpr int8_t kHorizontalWeights[2][16] = {
    {2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7},
    {10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15}};

// (p00, p01) from the row of `at` and (p10, p11) from the row below, one 128-bit register.
inline __m128i PixelQuad(const uint32_t* source, const uint32_t* below, uint32_t at) {
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + at));
  return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(top), reinterpret_cast<const __m64*>(below + at)));
}

template <class L>
void WarpLanes(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
               const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t) {
  using V = typename L::V;
  // Register k holds pixel k of the step (and pixel k + 4 in the upper lane of a 256-bit one).
  constexpr uint32_t kPixels = L::kPixels;
  const V blend = L::Set32(int32_t(uint32_t(t) << 16 | uint32_t(32767 - t)));
  const V rowColumn = L::Set32(int32_t(1u << 16 | width));
  const V fraction = L::Set16(127), double255 = L::Set16(510), w255 = L::Set16(255);
  const V half = L::Set16(128), unbias = L::Set16(32385), flip = L::Set16(int16_t(0x8080));
  const V pairs = L::Mask(kVerticalPairs);
  V vertical[4], horizontal[2];
  for (int k = 0; k < 4; ++k) vertical[k] = L::Mask(kVerticalWeights[k]);
  for (int h = 0; h < 2; ++h) horizontal[h] = L::Mask(kHorizontalWeights[h]);

  uint32_t i = 0;
  for (; i + kPixels <= count; i += kPixels) {
    const V a = L::Load(tableA + i), b = L::Load(tableB + i);
    // (y, x) of every pixel in 16-bit lanes, in pixel order.
    const V c = L::Packs32(L::Shr32(L::Madd16(L::UnpackLo16(a, b), blend), 15),
                           L::Shr32(L::Madd16(L::UnpackHi16(a, b), blend), 15));
    const V index = L::Madd16(L::Shr16(c, 7), rowColumn);
    // 255 + 510 * f = (255 - 2f) + 256 * 2f: the two weight bytes of a step with fraction 2f.
    const V weights = L::Add16(L::Mul16(L::And(c, fraction), double255), w255);
    V columns[4];  // the pixel quads, then the two columns after the vertical step
    L::Quads(source, index, width, columns);
    for (int k = 0; k < 4; ++k) {
      const V quad = L::Xor(L::Shuffle8(columns[k], pairs), flip);
      columns[k] = L::MulRound16(L::MaddBytes(L::Shuffle8(weights, vertical[k]), quad), half);
    }
    V result[2];
    for (int h = 0; h < 2; ++h) {
      const V across = L::Packs16(columns[2 * h], columns[2 * h + 1]);
      result[h] = L::Shr16(L::Add16(L::MaddBytes(L::Shuffle8(weights, horizontal[h]), across), unbias), 8);
    }
    L::Store(destination + i, L::Packus16(result[0], result[1]));
  }
  WarpPixelsScalar(source, destination + i, tableA + i, tableB + i, width, count - i, t);
}

}  // namespace
}  // namespace glozmu
