// Drawing one scene for one clip-local frame: scene-wide light, fog and camera, the per-frame
// simulations (light motion, flexible objects, particles), then the objects in fixed passes
// (opaque with their copies, stencil shadows, blended and fur, particles, glows, refracting).
// The model-view and texture matrices end at identity-based states it set itself, the matrix mode
// at GL_MODELVIEW, blending and the current colour as they were; lighting and fog end off,
// culling and depth writes on.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// frame - previousFrame is the number of simulation steps (none when time stands still).
void RenderScene(Scene& scene, int32_t frame, int32_t previousFrame);

// The scene's light positions in object i's coordinates, the object moved by `offset`: the
// inverse chain read back from OpenGL. Entries past the scene's lights are left alone.
void ComputeObjectSpaceLights(const Scene& scene, int32_t objectIndex, int32_t frame, const Vec3& offset,
                              Vec3 lights[kMaxSceneLights]);

}  // namespace glozmu
