// Drawing one scene object under the current model-view matrix: the view test against its
// bounding box, vertex-frame animation, the per-frame data of its special materials, then its
// material passes (base texture or bump, environment map, gloss map, toon ramp) and a silhouette.
// The OpenGL state it touches is put back before it returns, except that texture generation ends
// off, unit 0 active and the vertex arrays pointing at (and locked on) the object's arrays.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// objectSpaceLights: the eight light positions in the object's coordinates (may be null for an
// object whose passes use no light). A fur shell (fur with a non-zero fur state) skips the view
// test and draws only when the object's own draw this frame found it visible.
void DrawObject(SceneObject& object, const Scene& scene, int32_t frame, const Vec3* objectSpaceLights);

// Projects the bounding box: `visible` 0 when all eight corners lie beyond the same side of the
// view, `depthFactor` from the depths inside [0, 1]; screen corners are window positions from the
// viewport centre with their depth ((0, 0, 0) where the projection fails).
void TestObjectView(SceneObject& object, Vec3 screenCorners[8]);

// Morph and vertex-effect playback of a visible object with more than one vertex frame:
// `morphParameter` frames from each target to the next, looping back to the first.
void AnimateVertexFrames(SceneObject& object, int32_t frame);

// The toon ramp coordinate of every vertex: the sum of the clamped diffuse terms of the lights.
void PrepareToon(SceneObject& object, int32_t lightCount, const Vec3* objectSpaceLights);

}  // namespace glozmu
