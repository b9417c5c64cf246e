// Rotation tracks: keys of absolute orientations with Bezier control points between them, the
// control points computed once when a track is loaded and the track evaluated per frame by repeated
// slerp. The two slerps round differently on purpose: the control-point one keeps its weights wide
// and multiplies by the rounded reciprocal of sin theta, playback stores its weights as floats;
// meshes and frames depend on both.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector_math.h"

namespace glozmu {

struct RotationKey {
  int32_t frame = 0;
  Quat rotation;  // absolute
  Quat controlIn, controlOut;
};

struct RotationKeyList {
  int32_t capacity = 0;
  int32_t count = 0;
  std::vector<RotationKey> items;
};

// For control points: no spin, normalisation or sign flip; nearly equal rotations are mixed linearly.
Quat Slerp(const Quat& p, const Quat& q, float t);
// Control points of a rotation track of more than two keys; shorter tracks keep zeros.
void ComputeRotationControls(RotationKeyList& track);

// For playback: from a (t = 0) to b (t = 1) with `spin` extra half turns. No sign flip for
// opposite hemispheres; nearly equal rotations are mixed linearly.
void QuatSlerp(Quat& out, const Quat& a, const Quat& b, int32_t spin, float t);

// Orientation of the track at the frame: the first key before it, the last after it, a slerp
// between two keys, a Bezier curve by repeated slerp between more. No keys leave `out` unchanged.
void EvaluateRotationTrack(Quat& out, const RotationKeyList& track, int32_t frame);

}  // namespace glozmu
