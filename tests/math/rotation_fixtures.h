// Rotations about z for the tests of rotation tracks and of the transforms that play them: a
// quaternion from degrees, its angle back, and a track whose control points equal its keys.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "math/rotation_keys.h"

namespace glozmu::testing {

inline constexpr double kPi = 3.14159265358979323846;

inline Quat AboutZ(double degrees) {
  Quat q;
  QuatFromAxisAngle(q, float(degrees * kPi / 180), 0, 0, 1);
  return q;
}

// Angle about z of a unit quaternion that turns about z only.
inline double DegreesAboutZ(const Quat& q) { return 2 * std::atan2(double(q.z), double(q.w)) * 180 / kPi; }

inline RotationKeyList Track(std::initializer_list<std::pair<int32_t, double>> keys) {
  RotationKeyList track;
  for (const auto& [frame, degrees] : keys) {
    const Quat q = AboutZ(degrees);
    track.items.push_back(RotationKey{frame, q, q, q});
  }
  track.capacity = track.count = int32_t(track.items.size());
  return track;
}

}  // namespace glozmu::testing
