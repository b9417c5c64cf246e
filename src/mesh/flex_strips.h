// Flexible objects: every edge of the mesh becomes a curved strip of vertices and every triangle
// is re-triangulated between its three strips. The renderer rebuilds the geometry whenever the
// simulation has moved the rest positions.
#pragma once

#include <array>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

// Odd strip lengths from 3 up: the central vertex needs an odd count and a strip two ends.
constexpr int32_t kMinFlexSegments = 3;
// The extended mesh grows by edges x segments vertices and about three times as many faces as the
// base has faces x segments; beyond this many of either it would run out of memory.
constexpr int64_t kMaxFlexMeshSize = int64_t(1) << 22;
// The largest odd segment count whose extended mesh stays within kMaxFlexMeshSize for a base mesh
// of that many faces (edges at most three times as many); at least kMinFlexSegments.
int32_t MaxFlexSegments(int32_t faceCount);

// Working buffers of the rebuild, kept so that the per-frame rebuilds allocate nothing once they
// have grown to the largest flex object.
struct FaceStrips {
  std::array<int32_t, 3> starts{};  // first vertex of each strip along the face, in edge order
  int32_t count = 0;                // strips met; only faces with exactly three are triangulated
};
struct FlexStripsState {
  KeyList track;
  std::vector<FaceStrips> faceStrips;
};
extern FlexStripsState gFlexStrips;
void ResetFlexStrips();

// Turns a flex object (its edge list built) into its extended mesh and sets up the working data.
// Nothing for a dummy; an object without edges is switched back to a plain one.
void BuildFlexStrips(SceneObject& object);
// boundingBox from the rest positions, widened by flexValue9 on every side.
void ComputeFlexBounds(SceneObject& object);
// Base normals, strip vertices, faces and (unnormalised) vertex normals from the rest positions.
void RebuildFlexGeometry(SceneObject& object);
// The start and end vertex of a base edge: the side its first face shares with its second
// (SharedSideCorners on the rest positions), or for an open edge the corners it runs between.
void FlexEdgeEndpoints(const SceneObject& object, int32_t edge, int32_t& a, int32_t& b);
// The same with the positions of another state set (baseVertexCount entries).
void FlexEdgeEndpoints(const SceneObject& object, const Vec3* positions, int32_t edge, int32_t& a,
                       int32_t& b);

}  // namespace glozmu
