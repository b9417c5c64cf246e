/*
 * Derives three perpendicular unit axes from the active camera's position and target, writing the
 * result only once all are complete.
 */
#include "render/billboard_axes.h"

namespace glozmu {

bool ActiveCameraAxes(const Scene& scene, BillboardAxes& axes) {
  // The index must fit both the stated count and the stored cameras, since the two may differ.
  if (scene.activeCamera < 0 || scene.activeCamera >= scene.cameraCount ||
      size_t(scene.activeCamera) >= scene.cameras.size())
    return false;
  const SceneCamera& camera = scene.cameras[size_t(scene.activeCamera)];
  Vec3 d{float(double(camera.target.x) - camera.position.x),
         float(double(camera.target.y) - camera.position.y),
         float(double(camera.target.z) - camera.position.z)};
  Vec3Normalize(d);
  Vec3 right, up;
  // With d = (0, 1, 0), right becomes (-1, 0, 0) and up (0, 0, 1).
  Vec3Cross(right, d, Vec3{0, 0, -1});
  Vec3Normalize(right);
  Vec3Cross(up, d, right);
  Vec3Normalize(up);
  axes = {d, right, up};
  return true;
}

}  // namespace glozmu
