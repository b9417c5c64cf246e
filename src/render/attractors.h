// Point attractors of particles and lights: records of position x, y, z and strength. Each pulls a
// velocity by d x (strength / |d|^2), d from the point to the attractor; one closer than the
// square root of 0.001 exerts no pull, which keeps the force bounded.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "math/vector_math.h"

namespace glozmu {

using Attractor = std::array<float, 4>;

// The first `count` attractors in order (no more than are stored).
void PullByAttractors(Vec3& velocity, const Vec3& position, const std::vector<Attractor>& attractors,
                      int32_t count);

}  // namespace glozmu
