/*
 * Collapses a scene into its first object, whose vertex frames become the morph targets in object
 * order. Pivots and scale are worked into the vertices before frames are copied, so all targets
 * share one coordinate system, and the first object's box grows to hold them all.
 */
#include "scene/scene_morph.h"
#include "core/warnings.h"

#include <algorithm>
#include <cstdio>

namespace glozmu {
namespace {

void WidenBox(float lo[3], float hi[3], const Vec3 box[8]) {
  // Relies on corner 0 being the box's minimum and corner 7 its maximum.
  const float l[3] = {box[0].x, box[0].y, box[0].z}, h[3] = {box[7].x, box[7].y, box[7].z};
  for (int j = 0; j < 3; ++j) {
    lo[j] = std::min(lo[j], l[j]);
    hi[j] = std::max(hi[j], h[j]);
  }
}

}  // namespace

void MorphScene(Scene& scene, const Vec3& scale, int32_t n) {
  // A scene with a single object is left alone; not even the scale is applied.
  if (scene.objectCount < 2) return;
  SceneObject& first = scene.objects[0];
  first.morphParameter = n;
  float lo[3] = {kBoxStart, kBoxStart, kBoxStart}, hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy) continue;
    // The pivot is added before scaling: x = 2 with pivot 3 and scale 2 becomes 10.
    for (Vec3& v : o.vertices)
      v = Vec3{float((double(v.x) + o.pivot.x) * scale.x), float((double(v.y) + o.pivot.y) * scale.y),
               float((double(v.z) + o.pivot.z) * scale.z)};
    ComputeBoundingBox(o.vertices.data(), o.vertexCount, o.boundingBox);
    WidenBox(lo, hi, o.boundingBox);
  }
  if (!first.isDummy) BoxCorners(lo, hi, first.boundingBox);
  // The pivot is already in the vertices; keeping it would count it twice.
  first.pivot = Vec3{};
  const auto appendFrame = [&](const std::vector<Vec3>& vertices) {
    if (first.vertexFrameCount >= kMaxVertexFrames) {
      Warn("scene %s has more morph targets than %d vertex frames; the rest are dropped", scene.name.c_str(),
           kMaxVertexFrames);
      return;
    }
    // Every target holds the first object's vertex count; a shorter one is padded with zeros.
    std::vector<Vec3> frame(size_t(first.vertexCount));
    // A longer target loses its surplus vertices here.
    std::copy_n(vertices.begin(), std::min(vertices.size(), frame.size()), frame.begin());
    first.vertexFrames[size_t(first.vertexFrameCount++)] = std::move(frame);
  };
  appendFrame(first.vertices);
  for (int32_t i = 1; i < scene.objectCount; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy) continue;
    appendFrame(o.vertices);
    o.vertices = {};
    o.texCoords = {};
    o.faces = {};
    o.normals = {};
    o.faceNormals = {};
    o.faceFlags = {};
  }
  scene.objects.resize(1);
  scene.objectCount = 1;
}

}  // namespace glozmu
