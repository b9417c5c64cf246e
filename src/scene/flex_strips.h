// Flexible objects: every edge of the mesh becomes a curved strip of vertices and every triangle
// is re-triangulated between its three strips. The renderer rebuilds the geometry whenever the
// simulation has moved the rest positions.
#pragma once

#include "scene/scene_records.h"

namespace glozmu {

// Odd strip lengths between these bounds: the central vertex needs an odd count, and the mesh
// grows by edges x segments vertices.
constexpr int32_t kMinFlexSegments = 3;
constexpr int32_t kMaxFlexSegments = 255;

// Turns a flex object (its edge list built) into its extended mesh and sets up the working data.
// Nothing for a dummy; an object without edges is switched back to a plain one.
void BuildFlexStrips(SceneObject& object);
// boundingBox from the rest positions, widened by flexValue9 on every side.
void ComputeFlexBounds(SceneObject& object);
// Base normals, strip vertices, faces and (unnormalised) vertex normals from the rest positions.
void RebuildFlexGeometry(SceneObject& object);
// The start and end vertex of a base edge: the first two corners of its first face at a position
// of its second face (an open edge: the corners it runs between).
void FlexEdgeEndpoints(const SceneObject& object, int32_t edge, int32_t& a, int32_t& b);

}  // namespace glozmu
