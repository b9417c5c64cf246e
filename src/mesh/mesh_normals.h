// Face and vertex normals of a triangle mesh, as the 3DS loader and the flex rebuild compute
// them: unnormalised face normals summed into the vertex normals, sums merged over vertices that
// share a position exactly, then normalised.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

// The sort buffer of the merge, kept between calls.
struct MeshNormalsState {
  std::vector<int32_t> order;
};
extern MeshNormalsState gMeshNormals;
void ResetMeshNormals();

// Face indices must lie below vertexCount. Degenerate faces count as (0.57735, 0.57735, 0.57735);
// a vertex whose sum is zero gets that normal too.
void ComputeMeshNormals(const Vec3* positions, int32_t vertexCount, const Face* faces, int32_t faceCount,
                        Vec3* normals, Vec3* faceNormals);

// For each vertex, the lowest index of a vertex at exactly the same position (-0 equals 0, NaN
// equals nothing but itself): vertices share a position exactly when their classes are equal.
// Found by hashing, so that merging and edge searches stay linear.
std::vector<int32_t> PositionClasses(const Vec3* positions, int32_t count);

}  // namespace glozmu
