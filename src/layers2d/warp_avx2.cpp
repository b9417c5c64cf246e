// The warp eight pixels a step with AVX2: each 256-bit register carries pixel k in its lower lane
// and pixel k + 4 in its upper lane, so every in-lane shuffle of the SSSE3 form still applies. This
// file is compiled with -mavx2; the dispatcher calls it only when the processor and the system
// support AVX2.
#include "layers2d/warp.h"

#if defined(GLOZMU_WARP_AVX2)
#include <immintrin.h>

#include "layers2d/warp_lanes.h"

namespace glozmu {
namespace {

struct Lanes256 {
  using V = __m256i;
  static constexpr uint32_t kPixels = 8;
  GLOZMU_WARP_LANE_OPS(_mm256_, si256)
  static V Mask(const int8_t* bytes) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
  }
  // (p00, p01, p10, p11) of pixel k in the lower lane, of pixel k + 4 in the upper one. Two
  // vpgatherdq a step measured a quarter slower than these separate loads.
  static void Quads(const uint32_t* source, V index, uint32_t width, V quads[4]) {
    alignas(32) uint32_t at[8];
    Store(at, index);
    const uint32_t* below = source + width;
    for (int k = 0; k < 4; ++k)
      quads[k] = _mm256_inserti128_si256(_mm256_castsi128_si256(PixelQuad(source, below, at[k])),
                                         PixelQuad(source, below, at[k + 4]), 1);
  }
};

}  // namespace

void WarpPixelsAvx2(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                    const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t) {
  WarpLanes<Lanes256>(source, destination, tableA, tableB, width, count, t);
}

}  // namespace glozmu
#endif
