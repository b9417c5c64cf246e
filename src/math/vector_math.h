// Vectors, quaternions and 4x4 matrices of the renderer and the loaders. Results go through an
// output argument; every function reads all its inputs before writing, so the output may alias an
// input. Expressions are evaluated in double and rounded to float when stored.
#pragma once

#include <cstdint>

namespace glozmu {

// The ten-digit pi of the timeline, sprites and grids (phases, sine parameters); not the
// full-precision one, which the renderer uses.
constexpr double kTimelinePi = 3.1415926536;

// Tightly packed: vertex, normal and colour arrays are arrays of Vec3 handed to OpenGL as they are.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};
static_assert(sizeof(Vec3) == 12);

// Scalar part first.
struct Quat {
  float w = 0, x = 0, y = 0, z = 0;
};

// Element k at index k. OpenGL order: element (r, c) at 4c + r, translation at 12..14.
// Row order (the transpose): element (r, c) at 4r + c, translation at 3, 7, 11.
struct Mat4 {
  float m[16] = {};
  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
};

void Vec3Set(Vec3& v, float x, float y, float z);
float Vec3Length(const Vec3& v);
float Vec3LengthSquared(const Vec3& v);
float Vec3Dot(const Vec3& a, const Vec3& b);
void Vec3Cross(Vec3& c, const Vec3& a, const Vec3& b);
void Vec3Normalize(Vec3& v);  // a zero vector stays zero
void Vec3Scale(Vec3& v, float s);
bool Vec3Equal(const Vec3& a, const Vec3& b);                           // exact
bool VertexPositionsEqual(const Vec3* vertices, int32_t i, int32_t j);  // i == j always equal
void Vec3Reflect(Vec3& r, const Vec3& n, const Vec3& v);                // n must be unit length

void QuatFromAxisAngle(Quat& q, float angle, float x, float y, float z);  // axis not normalised
void QuatMultiply(Quat& q, const Quat& a, const Quat& b);
float QuatDot(const Quat& a, const Quat& b);
void QuatConjugate(Quat& q, const Quat& a);
// Row order. Handed to glMultMatrixf as it is, it applies the conjugate's rotation.
void QuatToMatrix(Mat4& m, const Quat& q);

void Mat4Identity(Mat4& m);
void Mat4Transpose(Mat4& t, const Mat4& m);
void Mat4TransformPoint(Vec3& out, const Vec3& p, const Mat4& m);  // m in row order, no w divide
// m in OpenGL order, 3x3 part a rotation times a uniform scale. A zero row gives inf/NaN.
void Mat4InvertScaledRigid(Mat4& inv, const Mat4& m);
void Mat4NormalMatrix(Mat4& n, const Mat4& m);  // inverse-transpose of the 3x3 part, translation kept

// Möller-Trumbore on the segment P .. P + D. The face normal is written before any test.
bool SegmentTriangleIntersect(const Vec3& p, const Vec3& d, const Vec3& v0, const Vec3& v1, const Vec3& v2,
                              float& t, Vec3& normal, bool cullBackFaces, bool normalizeNormal);

float ArcSin(float x);  // clamps to +-pi/2 outside (-1, 1)
float ArcCos(float x);
int32_t FloorToInt(double x);
int32_t CeilToInt(double x);

}  // namespace glozmu
