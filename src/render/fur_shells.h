// Fur: after its ordinary draw, a fur object is covered by a stack of translucent shells, copies of
// it drawn with the fur texture, each a little larger, from dense grey near the surface to faint
// at the tips. The shells lag behind the object's motion: a keyframed object draws each shell at an
// earlier animation frame, a soft body takes an earlier shape from a ring of its recent vertex
// sets. A constant sway bends the outer shells further, and fewer shells are drawn far away.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// The shells of object `objectIndex`, called in the blended pass. n = furLayers x depthFactor
// shells (rounded), shell s at t = s / n: colour grey 0.25 + 0.75 t^2 with alpha (1 - a)(1 - t)^2 + a
// (a = furParameters[1]), growth sqrt(t) x furParameters[0], sway furGravity x t, lag t x
// furParameters[2] frames (shells due before frame 0 are drawn at frame 0). A lag that gives a soft
// body no ring (0 entries) draws every shell at the current shape. Afterwards the object's
// fields are as before (the ring and its index advance one entry a frame for a soft body), the
// current colour is `entryColor` and lighting is on when the scene lights.
void DrawFurShells(Scene& scene, int32_t objectIndex, int32_t frame, const Vec3* objectSpaceLights,
                   const float entryColor[4]);

}  // namespace glozmu
