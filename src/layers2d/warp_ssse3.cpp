// The warp four pixels a step with SSSE3 (pshufb, pmaddubsw). This file is compiled with -mssse3;
// the dispatcher calls it only when the processor has SSSE3.
#include "layers2d/warp.h"

#if defined(GLOZMU_WARP_SSSE3)
#include <tmmintrin.h>

#include "layers2d/warp_lanes.h"

namespace glozmu {
namespace {

struct Lanes128 {
  using V = __m128i;
  static constexpr uint32_t kPixels = 4;
  static V Set32(int32_t v) { return _mm_set1_epi32(v); }
  static V Set16(int16_t v) { return _mm_set1_epi16(v); }
  static V Mask(const int8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }
  static V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  static V Madd16(V a, V b) { return _mm_madd_epi16(a, b); }
  static V MaddBytes(V weights, V bytes) { return _mm_maddubs_epi16(weights, bytes); }
  static V Shr32(V a, int n) { return _mm_srli_epi32(a, n); }
  static V Shr16(V a, int n) { return _mm_srli_epi16(a, n); }
  static V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
  static V Packs16(V a, V b) { return _mm_packs_epi16(a, b); }
  static V Packus16(V a, V b) { return _mm_packus_epi16(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V MulRound16(V a, V b) { return _mm_mulhrs_epi16(a, b); }
  static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V Shuffle8(V a, V order) { return _mm_shuffle_epi8(a, order); }
  // Register k gets (p00, p01, p10, p11) of pixel k; pixels stay in order.
  static void Quads(const uint32_t* source, V index, uint32_t width, V quads[4]) {
    alignas(16) uint32_t at[4];
    Store(at, index);
    const uint32_t* below = source + width;
    for (int k = 0; k < 4; ++k) quads[k] = PixelQuad(source, below, at[k]);
  }
};

}  // namespace

void WarpPixelsSsse3(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                     const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t) {
  WarpLanes<Lanes128>(source, destination, tableA, tableB, width, count, t);
}

}  // namespace glozmu
#endif
