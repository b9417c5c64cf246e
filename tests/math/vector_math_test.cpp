/*
 * Checks the vector, quaternion, matrix, segment and scalar helpers against values worked out by
 * hand. Two matrix layouts are in use: quaternion conversion and point transform work in row order
 * with the translation at 3, 7 and 11, while the inverse and the normal matrix are given OpenGL
 * order with it at 12, 13 and 14. ScaledRigidMatrix crosses from the first to the second with a
 * transpose, and MultiplyGl multiplies in the second to verify inverses.
 */
#include "math/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace glozmu {
namespace {

constexpr float kPi = 3.14159265358979f;

// With the default tolerance of 0 the components must match exactly, though 0 and -0 still pass as
// equal.
void ExpectVec(const Vec3& v, float x, float y, float z, float tolerance = 0) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// OpenGL-order product a * b.
Mat4 MultiplyGl(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a[4 * k + row]) * b[4 * col + k];
      r[4 * col + row] = float(sum);
    }
  return r;
}

TEST(VectorMath, NormalizeLengthAndZero) {
  Vec3 v{3, 0, 4};
  EXPECT_EQ(Vec3Length(v), 5.0f);
  EXPECT_EQ(Vec3LengthSquared(v), 25.0f);
  Vec3Normalize(v);
  ExpectVec(v, 0.6f, 0, 0.8f, 1e-7f);
  Vec3 zero{0, 0, 0};
  Vec3Normalize(zero);
  ExpectVec(zero, 0, 0, 0);
}

// Using one object as output and input requires each function to read what it needs before
// overwriting it.
TEST(VectorMath, OutputsMayAliasInputs) {
  const Vec3 a{1, 2, 3}, b{-4, 5, 0.5f};
  Vec3 separate;
  Vec3Cross(separate, a, b);
  Vec3 aliased = a;
  Vec3Cross(aliased, aliased, b);
  ExpectVec(aliased, separate.x, separate.y, separate.z);
  ExpectVec(separate, 2 * 0.5f - 5 * 3, 3 * -4 - 0.5f * 1, 1 * 5 - 2 * -4);

  const Quat qa{0.5f, 0.5f, 0.5f, 0.5f}, qb{0.1f, 0.2f, 0.3f, 0.4f};
  Quat qs, qalias = qa;
  QuatMultiply(qs, qa, qb);
  QuatMultiply(qalias, qalias, qb);
  EXPECT_EQ(qalias.w, qs.w);
  EXPECT_EQ(qalias.z, qs.z);

  Mat4 m;
  for (int i = 0; i < 16; ++i) m[i] = float(i);
  Mat4 t = m;
  Mat4Transpose(t, t);
  EXPECT_EQ(t[1], 4.0f);
  EXPECT_EQ(t[4], 1.0f);
  // Element 14 is 4 * 3 + 2 and swaps with 4 * 2 + 3 = 11.
  EXPECT_EQ(t[14], 11.0f);
}

TEST(VectorMath, EqualityIsExactButAVertexAlwaysEqualsItself) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 3.0000002f is the next float above 3, so a single step already counts as different. Index 0
  // equals itself although NaN never equals NaN, so equal indices have to be answered without
  // comparing the floats.
  const Vec3 vertices[] = {{nan, 0, 0}, {nan, 0, 0}, {1, 2, 3}, {1, 2, 3.0000002f}};
  EXPECT_TRUE(VertexPositionsEqual(vertices, 0, 0));
  EXPECT_FALSE(VertexPositionsEqual(vertices, 0, 1));
  EXPECT_FALSE(VertexPositionsEqual(vertices, 2, 3));
  EXPECT_TRUE(Vec3Equal(vertices[2], Vec3{1, 2, 3}));
}

TEST(VectorMath, ReflectAndScale) {
  Vec3 r;
  // The direction has dot product -1 with the normal, so the result is (1, -1, 0) + 2 * (0, 1, 0)
  // = (1, 1, 0).
  Vec3Reflect(r, Vec3{0, 1, 0}, Vec3{1, -1, 0});
  ExpectVec(r, 1, 1, 0);
  Vec3 v{1, -2, 3};
  Vec3Scale(v, 2);
  ExpectVec(v, 2, -4, 6);
}

TEST(VectorMath, Quaternions) {
  Quat q;
  QuatFromAxisAngle(q, kPi, 0, 0, 1);
  EXPECT_NEAR(q.w, 0, 1e-6f);
  EXPECT_NEAR(q.z, 1, 1e-6f);
  // z is sin(90 degrees) * 3, so a caller that wants a unit quaternion must pass a unit axis.
  QuatFromAxisAngle(q, kPi, 0, 0, 3);  // the axis is not normalised
  EXPECT_NEAR(q.z, 3, 1e-5f);

  Mat4 m;
  QuatToMatrix(m, Quat{1, 0, 0, 0});
  Mat4 identity;
  Mat4Identity(identity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], identity[i]) << i;

  const float c = std::cos(kPi / 4), s = std::sin(kPi / 4);
  QuatToMatrix(m, Quat{c, 0, 0, s});  // 90 degrees about z, row order
  EXPECT_NEAR(m[1], -1, 1e-6f);
  EXPECT_NEAR(m[4], 1, 1e-6f);
  EXPECT_NEAR(m[0], 0, 1e-6f);
  EXPECT_EQ(m[15], 1.0f);
  Vec3 p;
  Mat4TransformPoint(p, Vec3{1, 0, 0}, m);  // row order: x axis goes to y
  ExpectVec(p, 0, 1, 0, 1e-6f);

  Quat conj;
  QuatConjugate(conj, Quat{1, 2, 3, 4});
  EXPECT_EQ(QuatDot(conj, Quat{1, 1, 1, 1}), 1.0f - 2 - 3 - 4);
}

TEST(VectorMath, TransformPointUsesRowOrderTranslation) {
  Mat4 m;
  Mat4Identity(m);
  m[3] = 10, m[7] = 20, m[11] = 30;
  m[12] = 99;  // the bottom row is not read
  Vec3 p;
  Mat4TransformPoint(p, Vec3{1, 2, 3}, m);
  ExpectVec(p, 11, 22, 33);
}

// Rotate 90 degrees about (1, 1, 1)/sqrt(3), scale by 2, translate by (1, 2, 3), in OpenGL order.
Mat4 ScaledRigidMatrix() {
  Quat q;
  const float k = 1 / std::sqrt(3.0f);
  QuatFromAxisAngle(q, kPi / 2, k, k, k);
  Mat4 rowOrder;
  QuatToMatrix(rowOrder, q);
  Mat4 m;
  Mat4Transpose(m, rowOrder);
  // These nine indices are the 3x3 part. The translation is set after the scaling and so stays (1,
  // 2, 3).
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) m[i] *= 2;
  m[12] = 1, m[13] = 2, m[14] = 3;
  return m;
}

TEST(VectorMath, InverseOfScaledRigidMatrix) {
  const Mat4 m = ScaledRigidMatrix();
  Mat4 inv;
  Mat4InvertScaledRigid(inv, m);
  // An inverse must work from both sides. Indices divisible by 5 (0, 5, 10, 15) form the diagonal
  // of the identity.
  for (const Mat4& product : {MultiplyGl(inv, m), MultiplyGl(m, inv)})
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1 : 0, 1e-5f) << i;
  EXPECT_EQ(inv[3], 0.0f);
  EXPECT_EQ(inv[15], 1.0f);

  Mat4 aliased = m;
  Mat4InvertScaledRigid(aliased, aliased);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(aliased[i], inv[i]) << i;
}

TEST(VectorMath, NormalMatrixIsInverseTransposeAndKeepsTranslation) {
  const Mat4 m = ScaledRigidMatrix();
  Mat4 n, inv;
  Mat4NormalMatrix(n, m);
  Mat4InvertScaledRigid(inv, m);
  // The 3x3 part equals the transpose of the inverse's 3x3 part.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(n[4 * c + r], inv[4 * r + c], 1e-6f);
  // The translation is carried over from m as it is, while the 3x3 part is inverted and
  // transposed.
  EXPECT_EQ(n[12], 1.0f);
  EXPECT_EQ(n[13], 2.0f);
  EXPECT_EQ(n[14], 3.0f);
  EXPECT_EQ(n[15], 1.0f);
}

TEST(VectorMath, SegmentTriangleBoundaries) {
  const Vec3 v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0};  // normal +z
  struct Case {
    const char* what;
    Vec3 p, d;
    // Culling rejects a triangle met from its back, that is with d pointing along the normal, and
    // one met edge-on.
    bool cull, hit;
    // Where the hit lies as a fraction of d, valid from 0 to 1: from z = 1, a step of -2 meets z =
    // 0 at 0.5, while a step of -0.5 would need 2 and misses. Compared only for hits.
    float t;
  };
  const Case cases[] = {
      {"ends exactly on the triangle", {0.2f, 0.2f, 1}, {0, 0, -1}, false, true, 1},
      {"crosses the middle", {0.2f, 0.2f, 1}, {0, 0, -2}, false, true, 0.5f},
      {"stops short", {0.2f, 0.2f, 1}, {0, 0, -0.5f}, false, false, 2},
      {"starts behind", {0.2f, 0.2f, -1}, {0, 0, -1}, false, false, -1},
      {"parallel", {0.2f, 0.2f, 1}, {1, 0, 0}, false, false, 0},
      {"outside the edge", {0.8f, 0.8f, 1}, {0, 0, -2}, false, false, 0},
      {"front side with culling", {0.2f, 0.2f, 1}, {0, 0, -2}, true, true, 0.5f},
      {"back side with culling", {0.2f, 0.2f, -1}, {0, 0, 2}, true, false, 0},
      {"back side without culling", {0.2f, 0.2f, -1}, {0, 0, 2}, false, true, 0.5f},
      {"edge-on with culling", {0.2f, 0.2f, 0}, {1, 0, 0}, true, false, 0},
  };
  for (const Case& c : cases) {
    float t = -123;
    Vec3 normal{9, 9, 9};
    const bool hit = SegmentTriangleIntersect(c.p, c.d, v0, v1, v2, t, normal, c.cull, false);
    EXPECT_EQ(hit, c.hit) << c.what;
    ExpectVec(normal, 0, 0, 1);  // written even on a miss
    if (c.hit) {
      EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
    }
  }
  const Vec3 big1{4, 0, 0}, big2{0, 4, 0};
  Vec3 normal;
  float t;
  ASSERT_TRUE(
      SegmentTriangleIntersect(Vec3{0.5f, 0.5f, 1}, Vec3{0, 0, -2}, v0, big1, big2, t, normal, false, true));
  ExpectVec(normal, 0, 0, 1);  // normalised from (0, 0, 16)
}

TEST(VectorMath, ScalarHelpers) {
  const float halfPi = 1.57079637f;
  EXPECT_EQ(ArcSin(1), halfPi);
  EXPECT_EQ(ArcSin(-1), -halfPi);
  // Arguments beyond 1 and -1 are clamped, where std::asin would return NaN.
  EXPECT_EQ(ArcSin(1.5f), halfPi);
  EXPECT_EQ(ArcSin(-7), -halfPi);
  EXPECT_NEAR(ArcSin(0.5f), kPi / 6, 1e-6f);
  // pi/2 at extended precision minus the float pi/2 that ArcSin returns: zero within a float ulp.
  EXPECT_NEAR(ArcCos(1), 0.0f, 1e-7f);
  EXPECT_NEAR(ArcCos(0), halfPi, 1e-7f);
  EXPECT_NEAR(ArcCos(-1), kPi, 1e-6f);

  struct Case {
    double x;
    int32_t floor, ceil;
  };
  // A plain cast truncates, giving -1 for the floor of -1.5 and 0 for the ceiling of 0.999; these
  // cases tell the helpers from it. Whole numbers must come back unchanged from both.
  const Case cases[] = {{-1.5, -2, -1}, {2, 2, 2}, {1.25, 1, 2}, {-0.0, 0, 0}, {-3, -3, -3}, {0.999, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloorToInt(c.x), c.floor) << c.x;
    EXPECT_EQ(CeilToInt(c.x), c.ceil) << c.x;
  }
}

}  // namespace
}  // namespace glozmu
