/*
 * Rebuilds vertices from an undeformed source frame in three ways: bend, taper with twist, and
 * wobble. Each deformer first asks DeformableCount how many vertices it may touch, then works
 * through them one at a time, writing into the object's current arrays while the source frame is
 * only read. FinishDeformation comes last because the bounding box and the shadow normals depend
 * on the finished vertices. The face-normal routine also serves callers that change the vertices
 * by other means.
 */
#include "render/mesh_deformers.h"

#include <algorithm>
#include <cmath>

namespace glozmu {
namespace {

using D = double;

// The vertices a deformer may rebuild from source frame k, or 0 when it must leave the object.
int32_t DeformableCount(const SceneObject& object, int32_t k) {
  // The smallest of the declared count and the two array sizes wins, so a source frame of 480
  // vertices for an object of 500 deforms the first 480 and leaves the rest alone.
  if (object.isDummy || !object.visible || object.vertexFrameCount == 0) return 0;
  if (k < 0 || k >= std::min(object.vertexFrameCount, kMaxVertexFrames)) return 0;
  const size_t n = std::min({size_t(std::max(object.vertexCount, 0)), object.vertices.size(),
                             object.vertexFrames[size_t(k)].size()});
  return int32_t(n);
}

// Normals are rebuilt only where the source frame has them for every vertex.
bool HasSourceNormals(const SceneObject& object, int32_t k, int32_t n) {
  // Indexes the frame without a check of its own, so DeformableCount must have accepted k first.
  return object.normalFrames[size_t(k)].size() >= size_t(n) && object.normals.size() >= size_t(n);
}

void FinishDeformation(SceneObject& object, int32_t n) {
  ComputeBoundingBox(object.vertices.data(), n, object.boundingBox);
  if (object.castsShadow) ComputeShadowFaceNormals(object);
}

// The sign is lost for tiny values: -0.0000001 becomes +0.000001, a bend radius of one million
// units.
float TinyAtLeast(float c) { return std::fabs(c) < 0.000001f ? 0.000001f : c; }

}  // namespace

// The length of a normal is twice the triangle's area: corners (0,0,0), (2,0,0) and (0,2,0) give
// (0,0,4).
void ComputeShadowFaceNormals(SceneObject& object) {
  const size_t faces = std::min({size_t(std::max(object.faceCount, 0)), object.faces.size()});
  if (object.faceNormals.size() < faces) object.faceNormals.resize(faces);
  const std::vector<Vec3>& v = object.vertices;
  for (size_t f = 0; f < faces; ++f) {
    const Face& face = object.faces[f];
    // A negative index turns into a huge unsigned one and fails here too. The skipped face keeps
    // its former normal.
    if (size_t(face.a) >= v.size() || size_t(face.b) >= v.size() || size_t(face.c) >= v.size()) continue;
    const Vec3& a = v[size_t(face.a)];
    const Vec3 ab{float(D(v[size_t(face.b)].x) - a.x), float(D(v[size_t(face.b)].y) - a.y),
                  float(D(v[size_t(face.b)].z) - a.z)};
    const Vec3 ac{float(D(v[size_t(face.c)].x) - a.x), float(D(v[size_t(face.c)].y) - a.y),
                  float(D(v[size_t(face.c)].z) - a.z)};
    Vec3Cross(object.faceNormals[f], ab, ac);
  }
}

// Three bends in a chain, each rolling one axis onto a circle and feeding the next: y by cz, then
// the new z by cy, then the new x by cx. Changing the order changes the shape.
void BendObject(SceneObject& object, int32_t k, float cx, float cy, float cz) {
  const int32_t n = DeformableCount(object, k);
  if (n == 0) return;
  cx = TinyAtLeast(cx);
  cy = TinyAtLeast(cy);
  cz = TinyAtLeast(cz);
  const float rx = float(1 / D(cx)), ry = float(1 / D(cy)), rz = float(1 / D(cz));
  const bool normals = HasSourceNormals(object, k, n);
  const Vec3& pivot = object.pivot;
  for (int32_t i = 0; i < n; ++i) {
    const Vec3& s = object.vertexFrames[size_t(k)][size_t(i)];
    const float x = float(D(s.x) + pivot.x), y = float(D(s.y) + pivot.y), z = float(D(s.z) + pivot.z);
    const float a = float(D(cz) * y);
    // The circle's centre lies at z = rz, and lengths along z = 0 are kept. With cz = 0.5 and rz =
    // 2, a point at y = 3.14, z = 0 has angle 1.57 and lands near y1 = 2, z1 = 2.
    const float y1 = float(-std::sin(D(a)) * (D(z) - rz)), z1 = float(std::cos(D(a)) * (D(z) - rz) + rz);
    const float x1 = x;
    const float b = float(D(cy) * z1);
    const float x2 = float(std::cos(D(b)) * (D(x1) - ry) + ry), z2 = float(-std::sin(D(b)) * (D(x1) - ry));
    const float y2 = y1;
    const float g = float(D(cx) * x2);
    object.vertices[size_t(i)] =
        Vec3{float(-std::sin(D(g)) * (D(y2) - rx) - pivot.x),
             float(std::cos(D(g)) * (D(y2) - rx) + rx - pivot.y), float(D(z2) - pivot.z)};
    if (!normals) continue;
    const Vec3& m = object.normalFrames[size_t(k)][size_t(i)];
    // The normal takes the same three steps with the vertex's angles a, b and g, not with angles
    // worked out from its own components.
    const Vec3 n1{m.x, float(-std::sin(D(a)) * (D(m.z) - rz)), float(std::cos(D(a)) * (D(m.z) - rz) + rz)};
    const Vec3 n2{float(std::cos(D(b)) * (D(n1.x) - ry) + ry), n1.y, float(-std::sin(D(b)) * (D(n1.x) - ry))};
    const Vec3 bent{float(-std::sin(D(g)) * (D(n2.y) - rx)), float(std::cos(D(g)) * (D(n2.y) - rx) + rx),
                    n2.z};
    object.normals[size_t(i)] =
        Vec3{float(0.5 * (D(m.x) + bent.x)), float(0.5 * (D(m.y) + bent.y)), float(0.5 * (D(m.z) + bent.z))};
  }
  FinishDeformation(object, n);
}

namespace {

// The three rotations of the twist; the normal follows with the vertex's own angles.
struct Twist {
  float theta = 0, phi = 0, psi = 0;
};

// Each angle depends on a coordinate the previous rotation has already changed: theta on z, phi on
// the turned y, psi on the turned x. With chooseAngles false the stored angles are applied as they
// are.
Vec3 TaperTwist(const Vec3& p1, Twist& angles, float wx, float wy, float wz, bool chooseAngles) {
  if (chooseAngles) angles.theta = float(D(wz) * p1.z);
  const D ct = std::cos(D(angles.theta)), st = std::sin(D(angles.theta));
  const float x2 = float(p1.x * ct - p1.y * st), y2 = float(p1.y * ct + p1.x * st);
  if (chooseAngles) angles.phi = float(D(wy) * y2);
  const D cp = std::cos(D(angles.phi)), sp = std::sin(D(angles.phi));
  const float x3 = float(p1.z * sp + x2 * cp), z3 = float(p1.z * cp - x2 * sp);
  if (chooseAngles) angles.psi = float(D(wx) * x3);
  const D cs = std::cos(D(angles.psi)), ss = std::sin(D(angles.psi));
  return Vec3{x3, float(y2 * cs - z3 * ss), float(z3 * cs + y2 * ss)};
}

}  // namespace

void TaperTwistObject(SceneObject& object, int32_t k, float wx, float wy, float wz, float tx, float ty,
                      float tz) {
  const int32_t n = DeformableCount(object, k);
  if (n == 0) return;
  const bool normals = HasSourceNormals(object, k, n);
  const Vec3& pivot = object.pivot;
  for (int32_t i = 0; i < n; ++i) {
    const Vec3& s = object.vertexFrames[size_t(k)][size_t(i)];
    const float x = float(D(s.x) + pivot.x), y = float(D(s.y) + pivot.y), z = float(D(s.z) + pivot.z);
    // Factors grow with distance on both sides of zero: tx = 0.5 at x = -2 gives ax = 2.
    const float ax = float(std::fabs(D(x)) * tx + 1), ay = float(std::fabs(D(y)) * ty + 1),
                az = float(std::fabs(D(z)) * tz + 1);
    // Each coordinate is scaled by the factors of the other two axes. With ax = 2 and ay = az = 1,
    // x stays while y and z double, so the object widens along its x axis.
    const Vec3 p1{float(D(ay) * az * x), float(D(az) * ax * y), float(D(ay) * ax * z)};
    Twist angles;
    const Vec3 r = TaperTwist(p1, angles, wx, wy, wz, true);
    object.vertices[size_t(i)] =
        Vec3{float(D(r.x) - pivot.x), float(D(r.y) - pivot.y), float(D(r.z) - pivot.z)};
    if (!normals) continue;
    const Vec3& m = object.normalFrames[size_t(k)][size_t(i)];
    const Vec3 n1{float(D(ay) * az * m.x), float(D(ax) * az * m.y), float(D(ay) * ax * m.z)};
    // Relies on the call for the vertex having filled the angles just before.
    object.normals[size_t(i)] = TaperTwist(n1, angles, wx, wy, wz, false);
  }
  FinishDeformation(object, n);
}

// The bracket runs from 0 to 6, so amplitude 0.1 scales a vertex by 1 to 1.6; a positive amplitude
// never shrinks it.
void WobbleObject(SceneObject& object, int32_t k, float a1, float a2, float a3, float b1, float b2, float b3,
                  float amplitude) {
  const int32_t n = DeformableCount(object, k);
  if (n == 0) return;
  const Vec3& pivot = object.pivot;
  for (int32_t i = 0; i < n; ++i) {
    const Vec3& s = object.vertexFrames[size_t(k)][size_t(i)];
    const float x = float(D(s.x) + pivot.x), y = float(D(s.y) + pivot.y), z = float(D(s.z) + pivot.z);
    // Phases and frequencies pair crosswise: a1 goes with b3 and a3 with b1. A vertex at the
    // centre is no special case, since atan2(0, 0) is 0 and the scaled position stays zero.
    const float f = float(1 + D(amplitude) * (3 - std::cos(D(b3) * std::atan2(D(x), D(y)) + a1) -
                                              std::cos(D(b2) * std::atan2(D(x), D(z)) + a2) -
                                              std::cos(D(b1) * std::atan2(D(y), D(z)) + a3)));
    object.vertices[size_t(i)] =
        Vec3{float(D(x) * f - pivot.x), float(D(y) * f - pivot.y), float(D(z) * f - pivot.z)};
  }
  FinishDeformation(object, n);
}

}  // namespace glozmu
