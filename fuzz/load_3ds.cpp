// The 3DS loader over arbitrary bytes, then the edge list and flex strips of what it read: no
// crash, no hang, no allocation beyond what the file can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mesh/flex_strips.h"
#include "mesh/load_3ds.h"
#include "mesh/object_preparation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  Scene scene;
  Read3ds({data, size}, scene);
  if (scene.lightCount > kMaxSceneLights || scene.objectCount > int32_t(scene.objects.size())) std::abort();
  for (SceneObject& o : scene.objects) {
    if (o.vertices.size() != size_t(o.vertexCount) || o.faces.size() != size_t(o.faceCount)) std::abort();
    if (o.faceCount > 2000) continue;  // strips multiply the mesh; keep runs quick
    BuildEdgeList(o);
    o.flexState.segments = 3;
    BuildFlexStrips(o);
  }
  return 0;
}
