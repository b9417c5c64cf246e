// The per-frame feedback of a pixel plane: every pixel is fetched from the previous picture at a
// position blended between two displacement tables, with a bilinear filter whose weights sum to
// 255 rather than 256, so the picture darkens a little with every pass.
#pragma once

#include <cstdint>
#include <span>

#include "layers2d/move_list.h"

namespace glozmu {

// Warps currentBuffer into nextBuffer through tableA blended with `otherTable` by t (clamped to
// 0..32767, 0 = tableA only), then exchanges the buffers. A table of another size is refused
// (nothing happens).
void WarpMoveList(MoveList& list, const MoveTable& otherTable, int32_t t);

// The warp over raw buffers: the portable rule and the SSE2 form that must equal it byte for byte.
// Every table entry must lie below (height-1)*128 and (width-1)*128 and be non-negative.
void WarpPixelsScalar(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                      const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t);
void WarpPixelsFast(const uint32_t* source, uint32_t* destination, const MoveEntry* tableA,
                    const MoveEntry* tableB, uint32_t width, uint32_t count, int32_t t);

// destination byte = min(destination byte + source byte, 255) over `count` pixels; every pixel of
// a row is added, also an odd last one.
void AddPixelsScalar(const uint32_t* source, uint32_t* destination, uint32_t count);
void AddPixelsFast(const uint32_t* source, uint32_t* destination, uint32_t count);

}  // namespace glozmu
