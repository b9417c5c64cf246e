// The maps a generated terrain derives from its height map: the level-of-detail error of each
// quadtree node and the decoration objects scattered over rough ground. Maps are w x h bytes,
// row-major; height reads wrap around (w and h are powers of two).
#pragma once

#include <cstdint>

namespace glozmu {

// errorMap at every node centre down to half-size 1: the largest difference between an edge
// midpoint's height and the mean of the edge's two ends. Other cells stay as they are (0).
void ComputeErrorMap(const uint8_t* heightMap, uint8_t* errorMap, int32_t w, int32_t h);

// Clears objectMap, then at each node above minHalfSize whose error shifted right by shift mod 32
// exceeds 1: draws r below 3 and, when r > 0, stores a random value below maxIndex + 1
// (0 = nothing, n = object n - 1 of the terrain's scene). Draws from the shared generator.
void PlaceTerrainObjects(const uint8_t* errorMap, uint8_t* objectMap, int32_t w, int32_t h,
                         int32_t minHalfSize, int32_t shift, int32_t maxIndex);

}  // namespace glozmu
