/*
 * Prepares and plays back tracks of quaternion keys. ComputeRotationControls runs first, once the
 * keys are in place, and uses Slerp to put control points around each key. EvaluateRotationTrack
 * then finds the segment that holds a frame and blends its two keys and two controls with
 * QuatSlerp; tracks of one or two keys never touch the controls.
 */
#include "math/rotation_keys.h"

#include <algorithm>
#include <cmath>

namespace glozmu {
namespace {

using D = double;
constexpr D kPi = 3.14159265358979323846;

Quat Mix(double a, const Quat& p, double b, const Quat& q) {
  return Quat{float(a * p.w + b * q.w), float(a * p.x + b * q.x), float(a * p.y + b * q.y),
              float(a * p.z + b * q.z)};
}

// Keys in use: never more than the list holds.
int32_t KeyCount(const RotationKeyList& track) {
  return std::clamp<int32_t>(track.count, 0, int32_t(track.items.size()));
}

}  // namespace

Quat Slerp(const Quat& p, const Quat& q, float t) {
  const float c = QuatDot(p, q);
  // Near c = 1 or c = -1 sin theta approaches zero and the division below would blow up, so the
  // weights are linear there.
  if (1.0 - std::fabs(double(c)) < 0.000001) return Mix(1.0 - t, p, t, q);
  const float theta = ArcCos(c);
  const float s = float(1.0 / std::sin(double(theta)));
  return Mix(std::sin(double(theta) - double(t) * theta) * s, p, std::sin(double(t) * theta) * s, q);
}

void ComputeRotationControls(RotationKeyList& track) {
  const int32_t n = track.count;
  if (n <= 2) return;
  RotationKey* k = track.items.data();
  const float third = float(1.0 / 3.0);
  for (int32_t i = 1; i <= n - 2; ++i) {
    // The negative parameter extrapolates: a lies a third of the arc beyond the key, away from the
    // previous one, and b a third of the way to the next. Their midpoint c balances both
    // neighbours.
    const Quat a = Slerp(k[i].rotation, k[i - 1].rotation, -third);
    const Quat b = Slerp(k[i].rotation, k[i + 1].rotation, third);
    const Quat c = Slerp(a, b, 0.5f);
    k[i].controlOut = c;
    // Parameter -1 mirrors c through the key, so the curve arrives and leaves along the same great
    // circle.
    k[i].controlIn = Slerp(k[i].rotation, c, -1.0f);
  }
  k[0].controlOut = Slerp(k[0].rotation, k[1].rotation, third);
  k[n - 1].controlIn = Slerp(k[n - 1].rotation, k[n - 2].rotation, third);
}

void QuatSlerp(Quat& out, const Quat& a, const Quat& b, int32_t spin, float t) {
  const float c = QuatDot(a, b);
  float s1, s2;
  if (1 - std::fabs(D(c)) < 0.000001) {
    s1 = float(1 - D(t));
    s2 = t;
  } else {
    const float theta = ArcCos(c);
    const float phi = float(theta + spin * kPi);
    // At t = 1 the first weight is sin(-spin * pi), about 0, and the second about 1 for an even
    // spin or -1 for an odd one; b and -b are the same orientation.
    s1 = float(std::sin(theta - D(t) * phi) / std::sin(D(theta)));
    s2 = float(std::sin(D(t) * phi) / std::sin(D(theta)));
  }
  out = Quat{float(D(s1) * a.w + D(s2) * b.w), float(D(s1) * a.x + D(s2) * b.x),
             float(D(s1) * a.y + D(s2) * b.y), float(D(s1) * a.z + D(s2) * b.z)};
}

void EvaluateRotationTrack(Quat& out, const RotationKeyList& track, int32_t frame) {
  const int32_t n = KeyCount(track);
  if (n == 0) return;
  const RotationKey* k = track.items.data();
  if (n == 1 || frame <= k[0].frame) {
    out = k[0].rotation;
    return;
  }
  if (n == 2) {
    if (frame > k[1].frame) {
      out = k[1].rotation;
      return;
    }
    // Here k[0].frame < frame <= k[1].frame, so the divisor is above zero. Subtracting in 64 bits
    // keeps extreme frames from overflowing.
    const float t = float(D(int64_t(frame) - k[0].frame) / D(int64_t(k[1].frame) - k[0].frame));
    QuatSlerp(out, k[0].rotation, k[1].rotation, 0, t);
    return;
  }
  int32_t i = 0;
  while (i <= n - 2 && !(k[i].frame <= frame && frame < k[i + 1].frame)) ++i;
  // Segments exclude their end frame, so the last key's own frame lands here too.
  if (i > n - 2) {
    out = k[n - 1].rotation;
    return;
  }
  const float t = float(D(int64_t(frame) - k[i].frame) / D(int64_t(k[i + 1].frame) - k[i].frame));
  const D turns = (D(k[i + 1].rotation.w) - k[i].rotation.w) / (2 * kPi);
  const int32_t spin = turns > 0 ? FloorToInt(turns) : CeilToInt(turns);
  // de Casteljau on the sphere: three slerps, two, one.
  Quat a, b, c, d, e;
  QuatSlerp(a, k[i].rotation, k[i].controlOut, spin, t);
  QuatSlerp(b, k[i].controlOut, k[i + 1].controlIn, spin, t);
  QuatSlerp(c, k[i + 1].controlIn, k[i + 1].rotation, spin, t);
  QuatSlerp(d, a, b, spin, t);
  QuatSlerp(e, b, c, spin, t);
  QuatSlerp(out, d, e, spin, t);
}

}  // namespace glozmu
