// The scene sections of the script over arbitrary text, with a small 3DS file (CUBE.3DS, objects
// CUBE and LAMP lights) in the data directory. No display: the lines that create textures or ask
// for the window size are blanked before parsing (TOON, an object's TEXTUREMAP with screen scales,
// every line of a LODTERRAIN section); tests/scene/object_textures_test.cpp and
// terrain_section_test.cpp cover them with a GL context. Bad numbers raise the conversion error,
// which is the parser's answer, not a fault.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/warnings.h"
#include "scene/scene_sections.h"
#include "mesh/scene_table.h"
#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"
#include "write_3ds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace glozmu;
  gWarnings.quiet = true;  // a line per odd input would take most of the time
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "glozmu_fuzz_scene_sections";
  std::filesystem::create_directories(dir);
  mesh::MeshFile file;
  mesh::MeshObject cube;
  cube.name = "CUBE";
  cube.vertices = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
  cube.faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  file.objects.push_back(cube);
  for (const char* name : {"LAMP1", "LAMP2"})
    file.lights.push_back({name, {0, 0, 0}, std::array<float, 3>{1, 0.5f, 0}});
  std::ofstream(dir / "cube.3ds", std::ios::binary) << mesh::Write3ds(file);
  SetDataDirectory(dir);
  InitMemoryFiles();
  return 0;
}

namespace {

// Strips cost a band of faces per segment and reach nothing with many that they do not with few:
// inputs asking for more are left out (the cap on segments has its test in scene_sections_test).
constexpr int64_t kMostFlexSegments = 15;

// The input with the lines that need a display left empty (line numbers stay; lines end at a
// carriage return); empty when the input asks for more flex segments than the harness takes.
std::string WithoutDisplayLines(const uint8_t* data, size_t size) {
  using namespace glozmu;
  MemoryFile file;
  if (!OpenMemoryFileBytes({data, size}, file)) std::abort();
  std::string kept, key;
  std::vector<std::string> values;
  bool terrainSection = false;
  while (file.position < file.end) {
    std::string line = ReadScriptLine(file);
    std::string upper = line;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (upper.size() >= 3 && upper.front() == '[' && upper.back() == ']') terrainSection = upper == "[LODTERRAIN]";
    SplitScriptLine(upper, key, values);
    if (key == "FLEX" && values.size() >= 11) {
      try {
        if (ParseInteger(values[10]) > kMostFlexSegments) {
          kept.clear();
          break;
        }
      } catch (const ConversionError&) {
      }
    }
    const bool display = terrainSection || key == "TOON" || (key == "TEXTUREMAP" && values.size() >= 4);
    kept += display ? "" : line;
    kept += "\r\n";
  }
  CloseMemoryFile(file);
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  const std::string text = WithoutDisplayLines(data, size);
  if (text.empty()) return -1;  // not kept in the corpus
  ResetSceneTable();
  MemoryFile file;
  if (!OpenMemoryFileBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, file)) std::abort();
  try {
    ReadSceneSections(file, "fuzz.ini");
  } catch (const ConversionError&) {
  }
  CloseMemoryFile(file);
  for (const Scene& scene : gSceneTable.scenes)
    for (const SceneObject& o : scene.objects)
      if (o.vertexFrameCount > kMaxVertexFrames) std::abort();
  return 0;
}
