// Procedural deformations that rebuild an object's vertices every frame from an undeformed source
// set kept in a vertex frame: a triple bend, a taper with triple twist and a radial wobble. The
// source is never changed, so deformations do not accumulate. Each works on source + pivot and
// writes result - pivot, then refreshes the bounding box and, for shadow casters, the face normals.
// Nothing happens for a dummy, an object outside the view in its last drawn frame, or an object
// without the source frame.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// Curvatures in radians per unit about x, y, z; below 0.000001 in magnitude they become +0.000001
// (no bend to speak of) so that the bend radius stays finite. Normals: the average of the source
// normal and the bent one.
void BendObject(SceneObject& object, int32_t sourceFrame, float cx, float cy, float cz);

// Twist rates about x, y, z (radians per unit) and taper factors along x, y, z.
void TaperTwistObject(SceneObject& object, int32_t sourceFrame, float wx, float wy, float wz, float tx,
                      float ty, float tz);

// Every vertex scaled by 1 + amplitude * (3 - three cosines of its angles about the axes, with
// phases a and frequencies b). Normals stay.
void WobbleObject(SceneObject& object, int32_t sourceFrame, float a1, float a2, float a3, float b1, float b2,
                  float b3, float amplitude);

// Face normals as the shadow tests read them: (b - a) x (c - a), not normalised.
void ComputeShadowFaceNormals(SceneObject& object);

}  // namespace glozmu
