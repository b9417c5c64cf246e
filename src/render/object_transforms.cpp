/*
 * Multiplies keyframed object transforms and the active camera's view onto the current OpenGL
 * matrix. Tracks are evaluated at the requested frame and the results go out as a series of matrix
 * calls. OpenGL multiplies on the right, so the call made last acts on a vertex first, and the
 * inverse path issues the opposite steps in the opposite order. Parents are found by name and
 * reached through recursion. The object functions only read the scene, while the camera writes its
 * evaluated eye, target and bank back into it.
 */
#include "render/object_transforms.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "math/key_list.h"

namespace glozmu {
namespace {

using D = double;

// Tracks without keys leave their value alone: an object without keyframes stays where its mesh is.
Vec3 TrackValue(const KeyList& track, int32_t frame, const Vec3& fallback) {
  Vec3 value = fallback;
  EvaluateKeySpline(track, frame, value);
  return value;
}

void MultiplyRowOrder(const Quat& q) {
  Mat4 m;
  QuatToMatrix(m, q);
  glMultMatrixf(m.m);
}

void FurSway(const SceneObject& object) {
  const Vec3& g = object.furGravity;
  const Vec3& s = object.furState;
  // The zero-gravity test also keeps the divisions by its length below from dividing by zero.
  if (!object.fur || (s.x == 0 && s.y == 0 && s.z == 0) || (g.x == 0 && g.y == 0 && g.z == 0)) return;
  // Half the box's extent serves as the pivot the fur leans about.
  const Vec3& lo = object.boundingBox[0];
  const Vec3& hi = object.boundingBox[7];
  const Vec3 c{float(0.5 * (D(hi.x) - lo.x)), float(0.5 * (D(hi.y) - lo.y)), float(0.5 * (D(hi.z) - lo.z))};
  const float length = Vec3Length(g);
  // With gravity (0, -0.5, 0) the shell turns 60 * 0.5 = 30 degrees about (0, -1, 0) and is then
  // scaled by 0.5 in y. The closing translation cancels this one, so the pivot itself stays put.
  glTranslatef(c.x, c.y, c.z);
  glScalef(float(1 + D(g.x)), float(1 + D(g.y)), float(1 + D(g.z)));
  glRotatef(float(60 * D(length)), float(g.x / D(length)), float(g.y / D(length)), float(g.z / D(length)));
  glTranslatef(-c.x, -c.y, -c.z);
}

void ApplyChain(const Scene& scene, int32_t index, int32_t frame, bool applyMeshMatrix, bool inverse,
                int32_t linksLeft) {
  const SceneObject& object = scene.objects[size_t(index)];
  // Inverting a product reverses its factors: the object's own inverse goes out before the
  // recursion, its forward transform after it.
  if (inverse) ApplyObjectTransform(object, frame, applyMeshMatrix, true);
  if (!object.parentName.empty() && linksLeft > 0) {
    const int32_t count = SceneObjectCount(scene);
    for (int32_t j = 0; j < count; ++j) {
      if (scene.objects[size_t(j)].name != object.parentName) continue;
      ApplyChain(scene, j, frame, false, inverse, linksLeft - 1);
      break;
    }
  }
  if (!inverse) ApplyObjectTransform(object, frame, applyMeshMatrix, false);
}

}  // namespace

void ApplyObjectTransform(const SceneObject& object, int32_t frame, bool applyMeshMatrix, bool inverse) {
  const Vec3 p = TrackValue(object.positionTrack, frame, Vec3{0, 0, 0});
  const Vec3 s = TrackValue(object.scaleTrack, frame, Vec3{1, 1, 1});
  Quat q{1, 0, 0, 0};
  EvaluateRotationTrack(q, object.rotationTrack, frame);
  if (!inverse) {
    glTranslatef(p.x, p.y, p.z);
    FurSway(object);
    MultiplyRowOrder(q);
    const Vec3& fs = object.furState;
    // The fur state is added to the track's scale, so a state of 0.1 over a scale of 1 gives 1.1.
    glScalef(float(D(fs.x) + s.x), float(D(fs.y) + s.y), float(D(fs.z) + s.z));
    if (applyMeshMatrix) {
      glMultMatrixf(object.meshMatrix.m);
      glTranslatef(object.pivot.x, object.pivot.y, object.pivot.z);
    }
    return;
  }
  if (applyMeshMatrix) {
    glTranslatef(-object.pivot.x, -object.pivot.y, -object.pivot.z);
    glMultMatrixf(object.inverseMeshMatrix.m);
  }
  glScalef(float(1 / D(s.x)), float(1 / D(s.y)), float(1 / D(s.z)));
  // For a unit quaternion the conjugate is the opposite rotation.
  Quat conjugate;
  QuatConjugate(conjugate, q);
  MultiplyRowOrder(conjugate);
  glTranslatef(-p.x, -p.y, -p.z);
}

void ApplyObjectHierarchy(const Scene& scene, int32_t objectIndex, int32_t frame, bool applyMeshMatrix,
                          bool inverse) {
  // ApplyChain indexes the objects unchecked and relies on this test.
  if (objectIndex < 0 || size_t(objectIndex) >= scene.objects.size()) return;
  ApplyChain(scene, objectIndex, frame, applyMeshMatrix, inverse, int32_t(scene.objects.size()));
}

void ApplyCamera(Scene& scene, int32_t frame) {
  const int32_t active = scene.activeCamera;
  if (active < 0 || active >= scene.cameraCount || size_t(active) >= scene.cameras.size()) return;
  SceneCamera& cam = scene.cameras[size_t(active)];
  constexpr D kEpsilon = 0.01125;
  // 64 bits wide so that stepping past INT32_MAX cannot overflow; the tracks get the clamped
  // value.
  int64_t f = frame;
  Vec3 up, d;
  for (int32_t tries = 1;; ++tries) {
    // Reset on every try, because a rejected try may already have replaced it.
    up = Vec3{0, 0, -1};
    const int32_t at = int32_t(std::min<int64_t>(f, INT32_MAX));
    EvaluateKeySpline(cam.positionTrack, at, cam.position);
    EvaluateKeySpline(cam.targetTrack, at, cam.target);
    d = Vec3{float(D(cam.target.x) - cam.position.x), float(D(cam.target.y) - cam.position.y),
             float(D(cam.target.z) - cam.position.z)};
    Vec3Normalize(d);
    ++f;
    // The last frame tried is taken whatever it shows, with `up` made perpendicular as usual (a
    // view that gives no perpendicular keeps the start's up).
    const bool last = tries >= kCameraSearchFrames;
    // A unit vector has a component of at least 0.57, so this holds only when there was no
    // direction to normalise.
    if (!last && std::fabs(d.x) <= kEpsilon && std::fabs(d.y) <= kEpsilon && std::fabs(d.z) <= kEpsilon)
      continue;
    // Rejects views within about 8.6 degrees of the vertical, where the cross product below gets
    // short.
    if (!last && std::fabs(D(Vec3Dot(d, up))) >= 1 - kEpsilon) continue;
    Vec3 side, perpendicular;
    Vec3Cross(side, d, up);
    Vec3Normalize(side);
    // Crossing twice turns the start's up around: a view along (1, 0, 0) ends with up (0, 0, 1).
    Vec3Cross(perpendicular, d, side);
    Vec3Normalize(perpendicular);
    if (perpendicular.x != 0 || perpendicular.y != 0 || perpendicular.z != 0) up = perpendicular;
    if (!last && std::fabs(D(Vec3Dot(d, up))) >= 1 - kEpsilon) continue;
    break;
  }
  --f;  // the frame whose tracks were evaluated last
  glScalef(1, 1, cam.zScale);
  // Seeded with the stored bank, which therefore stays when the roll track has no keys.
  Vec3 roll{cam.bank, 0, 0};
  EvaluateKeySpline(cam.rollTrack, int32_t(std::min<int64_t>(f, INT32_MAX)), roll);
  cam.bank = roll.x;
  glRotatef(cam.bank, 0, 0, 1);
  gluLookAt(cam.position.x, cam.position.y, cam.position.z, cam.target.x, cam.target.y, cam.target.z, up.x,
            up.y, up.z);
}

}  // namespace glozmu
