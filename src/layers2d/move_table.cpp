/*
 * Builds a plane's displacement table, combining a rotation that varies with the distance from the
 * centre and a zoom. Work goes into tableB and resumes at the stored progress, so the active table
 * stays complete until the last slice exchanges the two.
 */
#include "layers2d/move_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/rounding.h"

namespace glozmu {
namespace {

// Rounds to the nearest 1/128 pixel and keeps the 2 x 2 neighbourhood the warp reads inside the
// plane.
int16_t ClampSource(double value, uint32_t size) {
  int64_t v = RoundHalfEven(value);
  if (v < 0) v = 0;
  // At size 256, values from 32640 up become 32512, which is row 254, so the next row still exists
  // and the result fits in 16 bits.
  if (v >= int64_t(size - 1) * 128) v = int64_t(size - 2) * 128;
  return int16_t(v);
}

}  // namespace

void ComputeMoveTable(MoveList& list, uint32_t count, float rotation, float scale, bool ripple) {
  const uint32_t total = list.width * list.height;
  if (count == 0 || total == 0 || list.tableB.size() < total) return;
  if (list.progress == 0) {
    list.rotation = rotation;
    list.scale = scale;
    list.ripple = ripple;
  }
  // The last slice is cut to the entries left, so it cannot run past the table.
  count = std::min(count, total - list.progress);
  const uint32_t width = list.width;
  const float hy = float(1.0 / double(list.height >> 1));
  const float hx = float(1.0 / double(width >> 1));
  const float k = float(double(list.rotation) * 3.141592654 * 0.09 * double(list.scale));
  const float cy = float((list.height >> 1) * 128);
  const float cx = float((width >> 1) * 128);
  for (uint32_t i = list.progress; i < list.progress + count; ++i) {
    const float ny = float(double(i / width) * hy - 1.0);
    const float nx = float(double(i % width) * hx - 1.0);
    const float r = float(std::sqrt(double(nx) * nx + double(ny) * ny));
    const float a = float(k * std::sin(15.0 * r));
    float z = list.ripple ? float(std::fabs(double(a)) * (1.1 - r) + 1.1)
                          : float(0.94 - (std::fabs(double(a)) + 0.1 * r));
    // Scale weakens the zoom towards 1: 0.94 at scale 0.5 becomes 0.97. At scale 0 the rotation
    // vanishes too.
    z = float(double(list.scale) * (double(z) - 1.0) + 1.0);
    const float s = float(std::sin(double(a)) * z);
    const float c = float(std::cos(double(a)) * z);
    const float xr = float(double(nx) * c - double(ny) * s);
    const float yr = float(double(ny) * c + double(nx) * s);
    list.tableB[i] = MoveEntry{ClampSource((double(yr) + 1.0) * cy, list.height),
                               ClampSource((double(xr) + 1.0) * cx, width)};
  }
  list.progress += count;
  if (list.progress == total) {
    list.progress = 0;
    std::swap(list.tableA, list.tableB);
  }
}

}  // namespace glozmu
