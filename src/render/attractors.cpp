/*
 * Adds up the pulls of several attractors on one velocity, all measured from the same unchanged
 * position.
 */
#include "render/attractors.h"

#include <algorithm>

namespace glozmu {

void PullByAttractors(Vec3& velocity, const Vec3& position, const std::vector<Attractor>& attractors,
                      int32_t count) {
  // A negative count becomes 0 and a too large one the stored size, so the index stays in range.
  const size_t n = size_t(std::clamp<int64_t>(count, 0, int64_t(attractors.size())));
  for (size_t k = 0; k < n; ++k) {
    const Attractor& a = attractors[k];
    const Vec3 d{float(double(a[0]) - position.x), float(double(a[1]) - position.y),
                 float(double(a[2]) - position.z)};
    const float r2 = Vec3LengthSquared(d);
    if (r2 > 0.001) {
      // d keeps its length, so the pull is strength / distance: strength 4 at distance 2 gives f =
      // 1 and adds 2.
      const double f = double(a[3]) / r2;
      velocity = {float(velocity.x + d.x * f), float(velocity.y + d.y * f), float(velocity.z + d.z * f)};
    }
  }
}

}  // namespace glozmu
