// The axes of quads that face the scene's active camera: d from the camera to its target, right =
// d x (0, 0, -1) and up = d x right, each normalised.
#pragma once

#include "mesh/scene_records.h"

namespace glozmu {

struct BillboardAxes {
  Vec3 direction, right, up;
};

// False, leaving `axes` alone, when the scene has no camera at its activeCamera index.
bool ActiveCameraAxes(const Scene& scene, BillboardAxes& axes);

}  // namespace glozmu
