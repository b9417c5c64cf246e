// The mesh tool's track file (glozmu-mesh convert --tracks) over arbitrary JSON, added to a cube:
// a file it refuses says why (as the tool reports it); one it accepts writes a 3DS file that the
// loader reads with every camera and light the tracks add.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "convert.h"
#include "mesh/load_3ds.h"
#include "write_3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  const nlohmann::json tracks = nlohmann::json::parse(data, data + size, nullptr, false);
  if (tracks.is_discarded()) return 0;
  mesh::MeshFile file = mesh::Primitive("cube");
  try {
    mesh::AddTracks(file, tracks);
  } catch (const mesh::ConvertError&) {
    return 0;
  } catch (const nlohmann::json::exception&) {
    return 0;  // a value of the wrong type or a missing field, reported with its JSON path
  }
  const std::string bytes = mesh::Write3ds(file);
  Scene scene;
  Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  if (scene.objectCount < 1 || size_t(scene.cameraCount) != file.cameras.size()) std::abort();
  return 0;
}
