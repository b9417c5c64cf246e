/*
 * Derives the data that depends on an object's final settings, skipping dummies. The edge list
 * must exist before the strips are built from it, and the bump arrays come last because the strips
 * add vertices and these arrays are sized by vertexCount.
 */
#include "scene/scene_finish.h"

#include <algorithm>

#include "gl/display_state.h"
#include "mesh/flex_strips.h"
#include "mesh/object_preparation.h"

namespace glozmu {

void FinishScene(Scene& scene) {
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy) continue;
    o.boxCulling = 1;
    if (o.castsShadow || o.flex) BuildEdgeList(o);
    if (o.flex) {
      BuildFlexStrips(o);
      if (o.fur) {
        // Clamped first, because the layer count goes into the ring length that bounds the writes
        // to vertexFrames.
        o.furLayers = std::min(o.furLayers, kMaxVertexFrames);
        o.furLayerIndex = 0;
        for (int32_t k = 0, n = FurRingLength(o.furLayers, o.furParameters[2]); k < n; ++k)
          o.vertexFrames[size_t(k)] = o.vertices;
      }
    }
    if (o.bumpMap) {
      o.texCoords2.assign(size_t(o.vertexCount), TexCoord{});
      if (o.refractMap && gDisplay.caps.dot3Supported) o.texCoords2 = o.texCoords;
      o.tangents.assign(size_t(o.vertexCount), Vec3{});
      o.binormals.assign(size_t(o.vertexCount), Vec3{});
      if (!gDisplay.caps.dot3Supported) ComputeTangents(o);
    }
  }
}

}  // namespace glozmu
