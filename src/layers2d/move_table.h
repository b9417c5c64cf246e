// Displacement tables of the pixel planes: each entry says where in the previous picture a pixel
// is fetched from. A table is built a slice at a time so no frame pays for all of it.
#pragma once

#include <cstdint>

#include "layers2d/move_list.h"

namespace glozmu {

// Builds `count` more entries of tableB. A new table (progress 0) takes rotation, scale and
// ripple; a table under way keeps the values it started with. When the last entry is done the
// tables exchange and progress goes back to 0. Arithmetic in 32-bit floats, statement by statement.
void ComputeMoveTable(MoveList& list, uint32_t count, float rotation, float scale, bool ripple);

}  // namespace glozmu
