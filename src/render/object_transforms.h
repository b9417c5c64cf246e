// Playing back the keyframer: an object's animated transform and its parent chain multiplied onto
// the OpenGL matrix (or the inverse chain, which brings scene positions into object space), and the
// view from the scene's active camera.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// One link of the chain: position, fur sway, rotation, scale (plus fur state), then optionally the
// mesh matrix and pivot. The inverse runs the exact reverse, without the fur terms.
void ApplyObjectTransform(const SceneObject& object, int32_t frame, bool applyMeshMatrix, bool inverse);

// The object and every ancestor found by parent name (first object of that name): forward
// root ... object, inverse object^-1 ... root^-1. Ancestors never apply their mesh matrix. A chain
// longer than the scene has objects is a loop in the names and stops there.
void ApplyObjectHierarchy(const Scene& scene, int32_t objectIndex, int32_t frame, bool applyMeshMatrix,
                          bool inverse);

// Frames the camera search tries before it settles for the last one it evaluated: eye and target
// that coincide (or a vertical view) for longer than this would otherwise stall the frame forever.
constexpr int32_t kCameraSearchFrames = 600;

// Multiplies the active camera's view onto the current matrix and records its eye, target and bank
// for the frame. Frames where the eye meets the target or the view is vertical are skipped for the
// next usable one. No valid active camera leaves the matrix alone.
void ApplyCamera(Scene& scene, int32_t frame);

}  // namespace glozmu
