// Soft bodies: the base vertices of a flex object are point masses and its base edges damped
// springs, under gravity and drag, colliding with other objects and with themselves. A step that
// ends in any contact is undone, the touching velocities are pushed apart and the step is tried
// again, up to five times; after the fifth failure the velocities are shaken a little and the
// remaining steps are dropped. After every integration the box follows the masses. The strip mesh
// is left to the drawing, which rebuilds it from the masses every frame it draws the object: the
// contact tests read only masses, mesh vertices and boxes, and twenty rebuilds a frame would cost
// three times the simulation. The save buffers are kept between calls: stepping allocates nothing
// once they fit the largest body.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

enum FlexMethod : int32_t { kFlexEuler = 0, kFlexMidpoint = 1, kFlexRungeKutta = 2 };

struct FlexBodiesState {
  std::vector<std::array<Vec3, 2>> savedVelocities;
  std::vector<Vec3> savedPositions;
};
extern FlexBodiesState gFlexBodies;
void ResetFlexBodies();

// `steps` steps of length dt of object `objectIndex` with the given method. Nothing for an index
// outside the scene, a dummy, or an object without a complete flex set-up.
void FlexStep(Scene& scene, int32_t objectIndex, int32_t steps, float dt, int32_t method);

}  // namespace glozmu
