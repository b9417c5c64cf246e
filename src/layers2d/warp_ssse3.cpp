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
  GLOZMU_WARP_LANE_OPS(_mm_, si128)
  static V Mask(const int8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }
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
