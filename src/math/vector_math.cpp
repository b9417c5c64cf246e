/*
 * Vector, quaternion and 4x4 matrix arithmetic on floats, plus a segment-triangle test and the
 * inverse trigonometry and rounding that rotation tracks use. Products and sums are mostly formed
 * in double and rounded to float when stored, so moving a cast can change results. Functions that
 * could overwrite an input while still reading it build the result in a local first, which lets
 * callers pass the same object as input and output.
 */
#include "math/vector_math.h"

#include <cmath>

#include "core/rounding.h"

namespace glozmu {

namespace {
using D = double;
constexpr long double kHalfPi = 1.5707963267948966192313216916397514L;
}  // namespace

void Vec3Set(Vec3& v, float x, float y, float z) { v = {x, y, z}; }

float Vec3LengthSquared(const Vec3& v) { return float(D(v.x) * v.x + D(v.y) * v.y + D(v.z) * v.z); }

float Vec3Length(const Vec3& v) { return float(std::sqrt(D(v.x) * v.x + D(v.y) * v.y + D(v.z) * v.z)); }

float Vec3Dot(const Vec3& a, const Vec3& b) { return float(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z); }

void Vec3Cross(Vec3& c, const Vec3& a, const Vec3& b) {
  const Vec3 r{float(D(a.y) * b.z - D(b.y) * a.z), float(D(a.z) * b.x - D(b.z) * a.x),
               float(D(b.y) * a.x - D(a.y) * b.x)};
  c = r;
}

void Vec3Normalize(Vec3& v) {
  // The length and its reciprocal are each rounded to float before use, so dividing the components
  // directly could give different last bits. A zero length yields the zero vector instead of NaN.
  const float len = float(std::sqrt(D(v.x) * v.x + D(v.y) * v.y + D(v.z) * v.z));
  if (len != 0) {
    const float r = float(1.0 / len);
    v = {float(D(v.x) * r), float(D(v.y) * r), float(D(v.z) * r)};
  } else {
    v = {0, 0, 0};
  }
}

void Vec3Scale(Vec3& v, float s) { v = {float(D(s) * v.x), float(D(s) * v.y), float(D(s) * v.z)}; }

bool Vec3Equal(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Equal indices match without looking at the positions, which matters for NaN: it never compares
// equal, even to itself.
bool VertexPositionsEqual(const Vec3* vertices, int32_t i, int32_t j) {
  return i == j || Vec3Equal(vertices[i], vertices[j]);
}

// Computes v - 2(n·v)n, which is a mirror image only for a unit n: n = (0, 1, 0) and v = (1, -1,
// 0) give d = -2 and r = (1, 1, 0).
void Vec3Reflect(Vec3& r, const Vec3& n, const Vec3& v) {
  const float d = float(2.0 * (D(n.x) * v.x + D(n.y) * v.y + D(n.z) * v.z));
  r = {float(v.x - D(d) * n.x), float(v.y - D(d) * n.y), float(v.z - D(d) * n.z)};
}

// The angle is in radians and the axis must have unit length for the result to be a unit
// quaternion.
void QuatFromAxisAngle(Quat& q, float angle, float x, float y, float z) {
  const float h = float(D(angle) * 0.5);
  const D s = std::sin(D(h));
  q = {float(std::cos(D(h))), float(x * s), float(y * s), float(z * s)};
}

// The product applies b first and then a when it is turned into a matrix and used on points.
void QuatMultiply(Quat& q, const Quat& a, const Quat& b) {
  const Quat r{float(D(a.w) * b.w - D(a.x) * b.x - D(a.y) * b.y - D(a.z) * b.z),
               float(D(a.w) * b.x + D(a.x) * b.w + D(a.y) * b.z - D(a.z) * b.y),
               float(D(a.w) * b.y + D(a.y) * b.w + D(a.z) * b.x - D(a.x) * b.z),
               float(D(a.w) * b.z + D(a.z) * b.w + D(a.x) * b.y - D(a.y) * b.x)};
  q = r;
}

float QuatDot(const Quat& a, const Quat& b) {
  return float(D(a.w) * b.w + D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z);
}

void QuatConjugate(Quat& q, const Quat& a) { q = {a.w, -a.x, -a.y, -a.z}; }

// Expects a unit quaternion; the diagonal terms rely on the squares adding up to 1.
void QuatToMatrix(Mat4& m, const Quat& q) {
  const D w = q.w, x = q.x, y = q.y, z = q.z;
  Mat4 r;
  r[0] = float(1 - (2 * y * y + 2 * z * z));
  r[1] = float(2 * x * y - 2 * z * w);
  r[2] = float(2 * x * z + 2 * y * w);
  r[4] = float(2 * x * y + 2 * z * w);
  r[5] = float(1 - (2 * z * z + 2 * x * x));
  r[6] = float(2 * y * z - 2 * x * w);
  r[8] = float(2 * x * z - 2 * y * w);
  r[9] = float(2 * y * z + 2 * x * w);
  r[10] = float(1 - (2 * y * y + 2 * x * x));
  r[15] = 1;
  m = r;
}

void Mat4Identity(Mat4& m) {
  m = Mat4{};
  m[0] = m[5] = m[10] = m[15] = 1;
}

void Mat4Transpose(Mat4& t, const Mat4& m) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r[4 * row + col] = m[4 * col + row];
  t = r;
}

// Translation is read from elements 3, 7 and 11 and there is no divide by w. Mat4InvertScaledRigid
// and Mat4NormalMatrix take it from 12 to 14 instead, so a matrix must be transposed to pass
// between the two layouts.
void Mat4TransformPoint(Vec3& out, const Vec3& p, const Mat4& m) {
  const Vec3 r{float(D(m[0]) * p.x + D(m[1]) * p.y + D(m[2]) * p.z + m[3]),
               float(D(m[4]) * p.x + D(m[5]) * p.y + D(m[6]) * p.z + m[7]),
               float(D(m[8]) * p.x + D(m[9]) * p.y + D(m[10]) * p.z + m[11])};
  out = r;
}

void Mat4InvertScaledRigid(Mat4& inv, const Mat4& m) {
  Mat4 r;
  for (int i = 0; i < 3; ++i) {
    const float s = float(1.0 / (D(m[i]) * m[i] + D(m[4 + i]) * m[4 + i] + D(m[8 + i]) * m[8 + i]));
    r[i] = float(D(m[4 * i]) * s);
    r[4 + i] = float(D(m[4 * i + 1]) * s);
    r[8 + i] = float(D(m[4 * i + 2]) * s);
    r[12 + i] = float(-(D(r[i]) * m[12] + D(r[4 + i]) * m[13] + D(r[8 + i]) * m[14]));
  }
  r[15] = 1;
  inv = r;
}

// Dividing each column by its squared length gives the inverse transpose when the columns are
// perpendicular, even if their scales differ. A zero column has no valid result.
void Mat4NormalMatrix(Mat4& n, const Mat4& m) {
  Mat4 r;
  for (int i = 0; i < 3; ++i) {
    const float s = float(1.0 / (D(m[i]) * m[i] + D(m[4 + i]) * m[4 + i] + D(m[8 + i]) * m[8 + i]));
    r[i] = float(D(m[i]) * s);
    r[4 + i] = float(D(m[4 + i]) * s);
    r[8 + i] = float(D(m[8 + i]) * s);
    r[12 + i] = m[12 + i];
  }
  r[15] = 1;
  n = r;
}

namespace {
Vec3 Sub(const Vec3& a, const Vec3& b) {
  return {float(D(a.x) - b.x), float(D(a.y) - b.y), float(D(a.z) - b.z)};
}
}  // namespace

// Möller-Trumbore test of the segment from p to p + d, with t as the fraction along d. `normal` is
// written before the first rejection and `t` before its range check, so both may change even when
// the result is false.
bool SegmentTriangleIntersect(const Vec3& p, const Vec3& d, const Vec3& v0, const Vec3& v1, const Vec3& v2,
                              float& t, Vec3& normal, bool cullBackFaces, bool normalizeNormal) {
  constexpr D kEpsilon = 0.0001;
  // Copies first: the outputs may alias the inputs.
  const Vec3 origin = p, dir = d, e1 = Sub(v1, v0), e2 = Sub(v2, v0), base = v0;
  Vec3 n;
  Vec3Cross(n, e1, e2);
  normal = n;
  if (cullBackFaces && Vec3Dot(n, dir) >= 0) return false;
  Vec3 pv;
  Vec3Cross(pv, dir, e2);
  const float det = Vec3Dot(e1, pv);
  // The determinant equals -(n·dir) and grows with triangle size and segment length, so the cutoff
  // rejects tiny triangles and very short segments as well as parallel ones.
  if (-kEpsilon < det && det < kEpsilon) return false;
  const float inv = float(1.0 / det);
  const Vec3 tv = Sub(origin, base);
  const float u = float(D(Vec3Dot(tv, pv)) * inv);
  if (u < 0 || u > 1) return false;
  Vec3 q;
  Vec3Cross(q, tv, e1);
  const float v = float(D(Vec3Dot(dir, q)) * inv);
  if (v < 0 || D(u) + v > 1) return false;
  // For the triangle (0,0,0), (1,0,0), (0,1,0) with p = (0.25, 0.25, 1) and d = (0, 0, -2), det is
  // 2, u and v are 0.25, and hit is 1 * 0.5 = 0.5.
  const float hit = float(D(Vec3Dot(e2, q)) * inv);
  t = hit;
  if (hit < 0 || hit > 1) return false;
  if (normalizeNormal) Vec3Normalize(normal);
  return true;
}

float ArcSin(float x) {
  const float c = float(1.0 - D(x) * x);
  // A dot product of unit quaternions can round to slightly more than 1; such input skips the
  // square root and gives plus or minus half pi.
  if (c > 0) return float(std::atan(D(x) / std::sqrt(D(c))));
  return x > 0 ? float(kHalfPi) : float(-kHalfPi);
}

float ArcCos(float x) { return float(kHalfPi - static_cast<long double>(ArcSin(x))); }

// Truncation moves negative fractions up, so they are stepped down: -2.5 truncates to -2, the
// remainder is -0.5, and the result is -3.
int32_t FloorToInt(double x) {
  const int64_t t = Trunc(x);
  return static_cast<int32_t>(x - static_cast<double>(t) < 0 ? t - 1 : t);
}

int32_t CeilToInt(double x) {
  const int64_t t = Trunc(x);
  return static_cast<int32_t>(x - static_cast<double>(t) > 0 ? t + 1 : t);
}

}  // namespace glozmu
