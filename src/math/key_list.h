// Key lists: keys appended in order and evaluated as a Catmull-Rom spline or piecewise linear
// curve over integer frames. The timeline's parameters use the first component only; sprite
// motion and 3DS tracks use all three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/vector_math.h"

namespace glozmu {

struct CurveKey {
  int32_t frame = 0;
  float tension = 0;
  Vec3 value;
  Vec3 tangent;
};

// `items` always holds `capacity` keys, of which the first `count` are in use.
struct KeyList {
  int32_t capacity = 0;
  int32_t count = 0;
  std::vector<CurveKey> items;
};

// A capacity below 1 gives the empty list.
void CreateKeyList(KeyList& list, int32_t capacity);
// Does nothing once the list is full.
void AppendKey(KeyList& list, int32_t frame, float tension, float x, float y, float z);
// Tangent of an inner key: (next value - previous value) * its tension; the end keys get 0.
// Lists of up to two keys are left alone (their tangents are never used).
void ComputeKeyTangents(KeyList& list);
// An empty list leaves `out` as it was. Frames are expected in ascending order; before the first
// key the first value holds, past the last key the last value.
void EvaluateKeySpline(const KeyList& list, int32_t t, Vec3& out);
void EvaluateKeyLinear(const KeyList& list, int32_t t, Vec3& out);

}  // namespace glozmu
