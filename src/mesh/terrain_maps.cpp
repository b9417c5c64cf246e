/*
 * Measures how rough a height map is and scatters object numbers over the rough places. Both
 * passes walk a quadtree from the grid's centre, halving the node size and visiting the four
 * children in the same order. PlaceTerrainObjects reads the map that ComputeErrorMap writes, so
 * the error map has to come first.
 */
#include "mesh/terrain_maps.h"

#include <cstdlib>
#include <cstring>

#include "core/random.h"

namespace glozmu {
namespace {

struct Grid {
  int32_t w, h;
  // Coordinates wrap round the grid by masking, which works for sides that are powers of two: with
  // w = 256, x = -1 becomes 255.
  size_t At(int32_t x, int32_t y) const { return size_t(y & (h - 1)) * size_t(w) + size_t(x & (w - 1)); }
};

void ErrorNode(const uint8_t* H, uint8_t* E, const Grid& g, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const auto h = [&](int32_t i, int32_t j) { return int32_t(H[g.At(i, j)]); };
  // Compares the middle of each side with the average of its two ends: ends of 100 and 50 around a
  // middle of 90 give |75 - 90| = 15. The largest of the four is at most 255, so it fits the byte.
  const int32_t e1 = std::abs((h(x - dx, y - dy) + h(x + dx, y - dy)) / 2 - h(x, y - dy));
  const int32_t e2 = std::abs((h(x + dx, y - dy) + h(x + dx, y + dy)) / 2 - h(x + dx, y));
  const int32_t e3 = std::abs((h(x + dx, y + dy) + h(x - dx, y + dy)) / 2 - h(x, y + dy));
  const int32_t e4 = std::abs((h(x - dx, y + dy) + h(x - dx, y - dy)) / 2 - h(x - dx, y));
  int32_t e = e1;
  if (e2 > e) e = e2;
  if (e3 > e) e = e3;
  if (e4 > e) e = e4;
  E[g.At(x, y)] = uint8_t(e);
  // Half-sizes below 2 have no children (a size of 0 from a grid of one cell would never end).
  if (dx <= 1 || dy <= 1) return;
  const int32_t hx = dx / 2, hy = dy / 2;
  ErrorNode(H, E, g, x - hx, y - hy, hx, hy);
  ErrorNode(H, E, g, x - hx, y + hy, hx, hy);
  ErrorNode(H, E, g, x + hx, y + hy, hx, hy);
  ErrorNode(H, E, g, x + hx, y - hy, hx, hy);
}

void PlaceNode(const uint8_t* E, uint8_t* O, const Grid& g, int32_t x, int32_t y, int32_t dx, int32_t dy,
               int32_t minHalfSize, int32_t shift, int32_t maxIndex) {
  const size_t cell = g.At(x, y);
  // With a shift of 2 an error of 12 passes (3) and one of 7 does not (1). A passing node draws
  // once, and again if that draw is not 0, so the visiting order decides the layout.
  if ((E[cell] >> shift) > 1) {
    const int32_t r = RandomInt(3);
    if (r > 0) O[cell] = uint8_t(RandomInt(maxIndex + 1));
  }
  // The tests against 0 end the recursion when minHalfSize is negative, since halving stops at 0.
  if (!(minHalfSize < dx && minHalfSize < dy) || dx <= 0 || dy <= 0) return;
  const int32_t hx = dx / 2, hy = dy / 2;
  PlaceNode(E, O, g, x - hx, y - hy, hx, hy, minHalfSize, shift, maxIndex);
  PlaceNode(E, O, g, x - hx, y + hy, hx, hy, minHalfSize, shift, maxIndex);
  PlaceNode(E, O, g, x + hx, y + hy, hx, hy, minHalfSize, shift, maxIndex);
  PlaceNode(E, O, g, x + hx, y - hy, hx, hy, minHalfSize, shift, maxIndex);
}

}  // namespace

void ComputeErrorMap(const uint8_t* heightMap, uint8_t* errorMap, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  ErrorNode(heightMap, errorMap, Grid{w, h}, w / 2, h / 2, w / 2, h / 2);
}

void PlaceTerrainObjects(const uint8_t* errorMap, uint8_t* objectMap, int32_t w, int32_t h,
                         int32_t minHalfSize, int32_t shift, int32_t maxIndex) {
  if (w <= 0 || h <= 0) return;
  // Cells the walk leaves alone must read 0.
  std::memset(objectMap, 0, size_t(w) * size_t(h));
  // Shifts act on the low five bits, as the processor's shift does.
  PlaceNode(errorMap, objectMap, Grid{w, h}, w / 2, h / 2, w / 2, h / 2, minHalfSize, shift & 31, maxIndex);
}

}  // namespace glozmu
