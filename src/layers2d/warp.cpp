/*
 * Resamples a picture of 32-bit pixels through two blended displacement tables and adds pictures
 * with saturation. WarpMoveList checks the shapes, picks the widest available form, lets
 * WarpPixels dispatch to it and then exchanges the buffers. The scalar loop defines the result,
 * and the SSE2 loop repeats its arithmetic and truncations in the same order. A warp's source and
 * destination must not overlap, since later pixels may fetch from places already written.
 */
#include "layers2d/warp.h"

#include "layers2d/cpu_features.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glozmu {
namespace {

// Blended source position of one pixel: 32-bit products, logical shift.
uint32_t BlendCoordinate(int16_t a, int16_t b, int32_t t) {
  // The weights sum to 32767 but the shift divides by 32768, so a positive coordinate comes out
  // slightly low: a = b = 128 gives 127 at any t.
  return (uint32_t(int32_t(a)) * uint32_t(32767 - t) + uint32_t(int32_t(b)) * uint32_t(t)) >> 15;
}

// Byte offset of the top-left neighbour and the two even fractions 0..254.
struct Fetch {
  // Counted in 32-bit pixels, row * width + column, as it is added to uint32_t pointers.
  uint32_t index;
  uint32_t fy;
  uint32_t fx;
};

Fetch FetchOf(const MoveEntry& a, const MoveEntry& b, int32_t t, uint32_t width) {
  // Entries are in 1/128 pixel; doubling puts the whole row in the high byte and the fraction in
  // the low one. An entry blended to 300 becomes 600: row 2, fraction 88.
  const uint16_t y = uint16_t(BlendCoordinate(a.y, b.y, t) << 1);
  const uint16_t x = uint16_t(BlendCoordinate(a.x, b.x, t) << 1);
  return Fetch{uint32_t(y >> 8) * width + uint32_t(x >> 8), uint32_t(y & 255), uint32_t(x & 255)};
}

}  // namespace

// Each pixel also reads the next column and the next row, which is why table entries must stop
// short of the last ones.
void WarpPixelsScalar(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                      const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t) {
  for (uint32_t i = 0; i < count; ++i) {
    const Fetch f = FetchOf(tableA[i], tableB[i], t, width);
    const uint32_t p00 = source[f.index], p01 = source[f.index + 1];
    const uint32_t p10 = source[f.index + width], p11 = source[f.index + width + 1];
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
      // The vertical step is truncated before the horizontal one, so swapping them would change
      // bytes. Four neighbours of 255 give 65025 >> 8 = 254, then 64770 >> 8 = 253.
      const uint32_t v0 = (((p00 >> shift) & 255) * (255 - f.fy) + ((p10 >> shift) & 255) * f.fy) >> 8;
      const uint32_t v1 = (((p01 >> shift) & 255) * (255 - f.fy) + ((p11 >> shift) & 255) * f.fy) >> 8;
      result |= ((v0 * (255 - f.fx) + v1 * f.fx) >> 8) << shift;
    }
    destination[i] = result;
  }
}

#if defined(__SSE2__)
namespace {

void WarpPixelsSse2(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                    const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t) {
  // One pixel per step: the two neighbours of a row side by side in eight 16-bit lanes. Every
  // product is at most 255 * 255 and every sum at most 255 * 255, so 16-bit lanes hold them.
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  for (uint32_t i = 0; i < count; ++i) {
    const Fetch f = FetchOf(tableA[i], tableB[i], t, width);
    // Loads exactly the two neighbouring pixels, at any alignment, and widens their bytes to 16
    // bits.
    const __m128i top =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + f.index)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + f.index + width)), zero);
    const __m128i wy = _mm_set1_epi16(int16_t(f.fy));
    // The shift must be logical: sums reach 65025, which an arithmetic shift would take as
    // negative.
    const __m128i v = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(full, wy)), _mm_mullo_epi16(bottom, wy)), 8);
    const __m128i wx = _mm_set1_epi16(int16_t(f.fx));
    // Moving v down by 8 bytes sets the right column beside the left. Only the low four lanes then
    // hold the pixel; the final 32-bit extract drops the rest.
    const __m128i r = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(v, _mm_sub_epi16(full, wx)), _mm_mullo_epi16(_mm_srli_si128(v, 8), wx)),
        8);
    destination[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, zero)));
  }
}

}  // namespace
#endif

const char* WarpPathName(WarpPath path) {
  switch (path) {
    case WarpPath::kPortable:
      return "portable";
    case WarpPath::kSse2:
      return "SSE2";
    case WarpPath::kSsse3:
      return "SSSE3";
    case WarpPath::kAvx2:
      return "AVX2";
  }
  return "?";
}

// Forms left out of the build have no case here and fall to the default, so they report false.
bool WarpPathAvailable(WarpPath path) {
  switch (path) {
    case WarpPath::kPortable:
      return true;
#if defined(__SSE2__)
    case WarpPath::kSse2:
      return true;
#endif
#if defined(GLOZMU_WARP_SSSE3)
    case WarpPath::kSsse3:
      return gCpuFeatures.ssse3Available;
#endif
#if defined(GLOZMU_WARP_AVX2)
    case WarpPath::kAvx2:
      return gCpuFeatures.avx2Available;
#endif
    default:
      return false;
  }
}

// Relies on kWarpPaths running from slowest to fastest: the last available entry wins.
WarpPath FastestWarpPath() {
  WarpPath fastest = WarpPath::kPortable;
  for (const WarpPath path : kWarpPaths)
    if (WarpPathAvailable(path)) fastest = path;
  return fastest;
}

void WarpPixels(WarpPath path, const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t) {
  // Keeps the processor from meeting instructions it lacks; the portable form is reached through
  // the default case.
  if (!WarpPathAvailable(path)) path = WarpPath::kPortable;
  switch (path) {
#if defined(__SSE2__)
    case WarpPath::kSse2:
      return WarpPixelsSse2(source, destination, tableA, tableB, width, count, t);
#endif
#if defined(GLOZMU_WARP_SSSE3)
    case WarpPath::kSsse3:
      return WarpPixelsSsse3(source, destination, tableA, tableB, width, count, t);
#endif
#if defined(GLOZMU_WARP_AVX2)
    case WarpPath::kAvx2:
      return WarpPixelsAvx2(source, destination, tableA, tableB, width, count, t);
#endif
    default:
      return WarpPixelsScalar(source, destination, tableA, tableB, width, count, t);
  }
}

// currentBuffer and nextBuffer must each hold width * height pixels. A refused call leaves both in
// place, and otherTable must have the right size even when t is 0.
void WarpMoveList(MoveList& list, const MoveList& owner, const MoveTable& otherTable, int32_t t) {
  const size_t count = size_t(list.width) * list.height;
  if (owner.width != list.width || owner.height != list.height) return;
  if (count == 0 || list.tableA.size() != count || otherTable.size() != count) return;
  // Keeps both weights, t and 32767 - t, from going negative.
  t = std::clamp(t, 0, 32767);
  WarpPixels(FastestWarpPath(), list.currentBuffer.data(), list.nextBuffer.data(), list.tableA.data(),
             otherTable.data(), list.width, uint32_t(count), t);
  // From here currentBuffer is the new picture, which the next warp reads.
  std::swap(list.currentBuffer, list.nextBuffer);
}

// Each byte is clamped before it is shifted into place, so no carry reaches the next channel: 200
// + 100 gives 255.
void AddPixelsScalar(const uint32_t* source, uint32_t* destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
      result |= std::min<uint32_t>(((source[i] >> shift) & 255) + ((destination[i] >> shift) & 255), 255)
                << shift;
    destination[i] = result;
  }
}

void AddPixelsFast(const uint32_t* source, uint32_t* destination, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_adds_epu8(s, d));
  }
#endif
  // Finishes what the vector loop left: of 7 pixels it adds the last 3. Without SSE2, i is still 0
  // and it adds them all.
  AddPixelsScalar(source + i, destination + i, count - i);
}

}  // namespace glozmu
