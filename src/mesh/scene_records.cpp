/*
 * Creates scene objects with their defaults and holds the small calculations that passes share:
 * box corners, usable counts and the fur ring length. ComputeBoundingBox finds the extremes and
 * leaves the corner order to BoxCorners. The count functions never exceed the arrays, whatever the
 * stored counts say.
 */
#include "mesh/scene_records.h"

#include <algorithm>

#include "core/rounding.h"

namespace glozmu {

SceneObject NewMeshObject(const std::string& name) {
  SceneObject object;
  object.name = name;
  return object;
}

int32_t FurRingLength(int32_t layers, float lag) {
  const double entries = double(layers) * lag / 60;
  // Written as a negated range test so that NaN, which fails every comparison, is caught too. In
  // range, 10 layers with a lag of 30 give 5 entries.
  if (!(entries > -9.2233720368547758e18 && entries < 9.2233720368547758e18)) return 0;
  return int32_t(std::clamp<int64_t>(RoundHalfEven(entries), 0, kMaxVertexFrames));
}

SceneObject NewDummyObject() {
  SceneObject object;
  object.name = "$$$DUMMY";
  object.isDummy = 1;
  object.visible = 0;
  return object;
}

void BoxCorners(const float lo[3], const float hi[3], Vec3 box[8]) {
  for (int i = 0; i < 8; ++i) {
    // Corner bits: 4 = max y, 2 = max x, 1 = max z.
    box[i].x = (i & 2) ? hi[0] : lo[0];
    // Corner 5 is 4 + 1: min x, max y, max z.
    box[i].y = (i & 4) ? hi[1] : lo[1];
    box[i].z = (i & 1) ? hi[2] : lo[2];
  }
}

int32_t SceneObjectCount(const Scene& scene) {
  return std::clamp<int32_t>(scene.objectCount, 0, int32_t(scene.objects.size()));
}

int32_t SceneLightCount(const Scene& scene) {
  return std::clamp<int32_t>(scene.lightCount, 0,
                             std::min<int32_t>(kMaxSceneLights, int32_t(scene.lights.size())));
}

void ComputeBoundingBox(const Vec3* points, int32_t count, Vec3 box[8]) {
  float lo[3] = {kBoxStart, kBoxStart, kBoxStart};
  float hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
  for (int32_t i = 0; i < count; ++i) {
    const float p[3] = {points[i].x, points[i].y, points[i].z};
    for (int j = 0; j < 3; ++j) {
      // A NaN coordinate fails both comparisons and leaves the box unchanged.
      if (p[j] < lo[j]) lo[j] = p[j];
      if (p[j] > hi[j]) hi[j] = p[j];
    }
  }
  BoxCorners(lo, hi, box);
}

}  // namespace glozmu
