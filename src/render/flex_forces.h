// Forces and explicit steps of a flexible object's state sets. Set 0 is the simulated state, set 1
// a trial state; in both, velocities[v] holds the velocity and the force of base vertex v. Sets 2,
// 3 and 4 hold the Runge-Kutta increments: velocities[v] is (position increment, velocity increment).
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

constexpr int32_t kFlexSets = 5;

// A flex object whose working arrays match its counts (as the flex set-up leaves it).
bool HasFlexState(const SceneObject& object);

// Into set s: gravity (flexVector x mass) minus drag x velocity on every mass, then a damped spring
// along every base edge, pulling its ends towards the edge's rest length. A zero-length edge pulls
// nothing.
void ComputeFlexForces(SceneObject& object, int32_t set);

// Set `to` = set 0 advanced by h with set `from`'s force and velocity. to may be 0 or from: every
// vertex reads its old values before writing.
void FlexEulerStep(SceneObject& object, int32_t from, int32_t to, float h);

// Midpoint: a half step to set 1, then set 0 advanced by set 1's force and velocity.
void FlexMidpointStep(SceneObject& object, float h);

// Runge-Kutta over sets 1 ... 4. The first two increments are the half-step ones, and the final sum
// weighs them as they are, so each step takes three quarters of a classical step's increment: the
// scheme damps a little, which keeps stiff springs calm.
void FlexRungeKuttaStep(SceneObject& object, float h);

}  // namespace glozmu
