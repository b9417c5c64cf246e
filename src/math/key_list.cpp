#include "math/key_list.h"

namespace glozmu {
namespace {

float& Component(Vec3& v, int j) { return j == 0 ? v.x : (j == 1 ? v.y : v.z); }
float Component(const Vec3& v, int j) { return j == 0 ? v.x : (j == 1 ? v.y : v.z); }

void Lerp(const Vec3& a, const Vec3& b, float f, Vec3& out) {
  for (int j = 0; j < 3; ++j)
    Component(out, j) = float(double(Component(a, j)) + (double(Component(b, j)) - Component(a, j)) * f);
}

// The segment i with frame(i) <= t < frame(i + 1), or -1.
int32_t FindSegment(const KeyList& list, int32_t t) {
  for (int32_t i = 0; i + 1 < list.count; ++i)
    if (list.items[i].frame <= t && t < list.items[i + 1].frame) return i;
  return -1;
}

// Fraction of the way from frame a to frame b (a <= t < b or a < t <= b), as a float. Frames
// are subtracted in 64 bits: extreme frames must not overflow.
float SegmentFraction(int32_t t, int32_t a, int32_t b) {
  return float(double(int64_t(t) - a) / double(int64_t(b) - a));
}

// Cases shared by both evaluations: empty, one key, before the first key, two keys.
bool EvaluateShortList(const KeyList& list, int32_t t, Vec3& out) {
  if (list.count <= 0) return true;
  const CurveKey* k = list.items.data();
  if (t <= k[0].frame || list.count == 1) {
    out = k[0].value;
    return true;
  }
  if (list.count == 2) {
    if (t > k[1].frame)
      out = k[1].value;
    else
      Lerp(k[0].value, k[1].value, SegmentFraction(t, k[0].frame, k[1].frame), out);
    return true;
  }
  return false;
}

// The segment that holds t in a list of three or more keys, or -1 when t lies outside every
// segment (or the list is short) and `out` has its result already.
int32_t SegmentOrResult(const KeyList& list, int32_t t, Vec3& out) {
  if (EvaluateShortList(list, t, out)) return -1;
  const int32_t i = FindSegment(list, t);
  if (i < 0) out = list.items[size_t(list.count - 1)].value;
  return i;
}

}  // namespace

void CreateKeyList(KeyList& list, int32_t capacity) {
  if (capacity < 0) capacity = 0;
  list.capacity = capacity;
  list.count = 0;
  list.items.assign(size_t(capacity), CurveKey{});
}

void AppendKey(KeyList& list, int32_t frame, float tension, float x, float y, float z) {
  if (list.count >= list.capacity) return;
  CurveKey& key = list.items[size_t(list.count)];
  key.frame = frame;
  key.tension = tension;
  key.value = Vec3{x, y, z};
  ++list.count;
}

void ComputeKeyTangents(KeyList& list) {
  if (list.count <= 2) return;
  CurveKey* k = list.items.data();
  for (int32_t i = 1; i <= list.count - 2; ++i)
    for (int j = 0; j < 3; ++j)
      Component(k[i].tangent, j) =
          float((double(Component(k[i + 1].value, j)) - Component(k[i - 1].value, j)) * k[i].tension);
  k[0].tangent = Vec3{};
  k[list.count - 1].tangent = Vec3{};
}

void EvaluateKeySpline(const KeyList& list, int32_t t, Vec3& out) {
  const int32_t i = SegmentOrResult(list, t, out);
  if (i < 0) return;
  const CurveKey& a = list.items[size_t(i)];
  const CurveKey& b = list.items[size_t(i) + 1];
  const float d = float(int64_t(b.frame) - a.frame);
  const float s = float(double(int64_t(t) - a.frame) / d);
  const float s2 = float(double(s) * s);
  const float s3 = float(double(s) * s * s);
  const float h1 = float(2.0 * s3 - 3.0 * s2 + 1.0);
  const float h2 = float(-2.0 * s3 + 3.0 * s2);
  const float h3 = float(double(s3) - 2.0 * s2 + s);
  const float h4 = float(double(s3) - s2);
  for (int j = 0; j < 3; ++j)
    Component(out, j) = float(double(h1) * Component(a.value, j) + double(h2) * Component(b.value, j) +
                              double(h3) * Component(a.tangent, j) + double(h4) * Component(b.tangent, j));
}

void EvaluateKeyLinear(const KeyList& list, int32_t t, Vec3& out) {
  const int32_t i = SegmentOrResult(list, t, out);
  if (i < 0) return;
  const CurveKey& a = list.items[size_t(i)];
  const CurveKey& b = list.items[size_t(i) + 1];
  Lerp(a.value, b.value, SegmentFraction(t, a.frame, b.frame), out);
}

}  // namespace glozmu
