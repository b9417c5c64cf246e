// The 3DS loader over arbitrary bytes, then the edge list and flex strips of what it read: no
// crash, no hang, no allocation beyond what the file can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/warnings.h"
#include "mesh/flex_strips.h"
#include "mesh/load_3ds.h"
#include "mesh/object_preparation.h"

namespace {

// Normals, edges and strips cost a sort or a hash per face and grow with the mesh, and a large
// mesh reaches nothing a small one does not: an input whose point or face array (any bytes that
// read as one) asks for more than this many elements that the file can hold is left out. A count
// beyond what the file holds still goes in: the loader cuts it to the bytes left. Strips take the
// fewest segments for the same reason; MaxFlexSegments has its unit test.
constexpr int64_t kLargestMesh = 64;

bool AsksForALargeMesh(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 <= size; ++i) {
    if (data[i + 1] != 0x41 || (data[i] != 0x10 && data[i] != 0x20)) continue;
    const int64_t count = data[i + 6] | data[i + 7] << 8;
    const int64_t held = int64_t(size - i - 8) / (data[i] == 0x10 ? 12 : 8) + 1;
    if (count > kLargestMesh && held > kLargestMesh) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glozmu::gWarnings.quiet = true;  // a line per odd input would take most of the time
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  if (AsksForALargeMesh(data, size)) return -1;  // not kept in the corpus
  Scene scene;
  Read3ds({data, size}, scene);
  if (scene.lightCount > kMaxSceneLights || scene.objectCount > int32_t(scene.objects.size())) std::abort();
  for (SceneObject& o : scene.objects) {
    if (o.vertices.size() != size_t(o.vertexCount) || o.faces.size() != size_t(o.faceCount)) std::abort();
    BuildEdgeList(o);
    o.flexState.segments = kMinFlexSegments;
    BuildFlexStrips(o);
  }
  return 0;
}
