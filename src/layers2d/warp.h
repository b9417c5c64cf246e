// The per-frame feedback of a pixel plane: every pixel is fetched from the previous picture at a
// position blended between two displacement tables, with a bilinear filter whose weights sum to
// 255 rather than 256, so the picture darkens a little with every pass.
#pragma once

#include <cstdint>
#include <span>

#include "layers2d/move_list.h"

namespace glozmu {

// Warps currentBuffer into nextBuffer through tableA blended with `otherTable`, a table of the plane
// `owner`, by t (clamped to 0..32767, 0 = tableA only), then exchanges the buffers. A table of a
// plane of another shape is refused (nothing happens): its entries address rows and columns this
// plane may not have, even when the pixel counts agree.
void WarpMoveList(MoveList& list, const MoveList& owner, const MoveTable& otherTable, int32_t t);

// The warp over raw buffers. Every entry of both tables must lie in 0..(height-1)*128-1 (y) and
// 0..(width-1)*128-1 (x), width at most 256. WarpPixelsScalar is the rule; every other form gives
// the same bytes.
void WarpPixelsScalar(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                      const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t);

// The forms of the warp, slowest first: the portable rule, one pixel a step in SSE2, four a step
// in SSSE3, eight a step in AVX2.
enum class WarpPath { kPortable, kSse2, kSsse3, kAvx2 };
inline constexpr WarpPath kWarpPaths[] = {WarpPath::kPortable, WarpPath::kSse2, WarpPath::kSsse3,
                                          WarpPath::kAvx2};
const char* WarpPathName(WarpPath path);

// Whether this build holds the form and the processor, as gCpuFeatures describes it, runs it.
bool WarpPathAvailable(WarpPath path);
// The widest available form; WarpMoveList uses it.
WarpPath FastestWarpPath();
// Runs one form; a form that is not available runs the portable rule.
void WarpPixels(WarpPath path, const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t);

// The SSSE3 and AVX2 forms live in files compiled for those instruction sets: call them only
// through WarpPixels.
void WarpPixelsSsse3(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                     const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t);
void WarpPixelsAvx2(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                    const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t);

// destination byte = min(destination byte + source byte, 255) over `count` pixels; every pixel of
// a row is added, also an odd last one.
void AddPixelsScalar(const uint32_t* source, uint32_t* destination, uint32_t count);
void AddPixelsFast(const uint32_t* source, uint32_t* destination, uint32_t count);

}  // namespace glozmu
