// glozmu-mesh: shows 3DS files as the player loads them and writes 3DS files from modern formats.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "convert.h"
#include "core/file_bytes.h"
#include "core/short_string.h"
#include "scene/load_3ds.h"
#include "scene_json.h"

namespace {

const char kHelp[] = R"(Usage: glozmu-mesh dump FILE.3DS
       glozmu-mesh convert [--tracks TRACKS.json] IN OUT.3DS
       glozmu-mesh convert [--tracks TRACKS.json] --primitive cube|sphere|torus|plane OUT.3DS

dump     prints the scene exactly as the player loads it, as JSON: "scene" (the scene's own
         values), "objects", "cameras" and "lights" with every field of their records. Vectors
         are arrays, matrices their 16 numbers in the record's order, bounding boxes their 8
         corners, key lists {capacity, count, items: [{frame, tension, value, tangent}]},
         rotation keys {frame, rotation, controlIn, controlOut} with quaternions as [w, x, y, z].
         Dummy nodes have no geometry fields. Names show one character per byte.
convert  writes a 3DS file the player loads from any mesh format assimp imports (OBJ, glTF/GLB,
         FBX, PLY, DAE, ...): triangle meshes with mapping coordinates, the node hierarchy,
         keyframe tracks where the source is animated (60 frames a second), cameras and point
         lights. --primitive writes a test shape instead (centred on the origin, side 2).
         --tracks adds keyframe tracks to the objects they name:
           {"nodes": [{"name": "CUBE",
                       "position": [[0, 0, 0, 0], [60, 0, 2, 0, 0.5]],   frame, x, y, z, tension?
                       "scale":    [[0, 1, 1, 1]],
                       "rotation": [[0, 0, 0, 0, 1], [60, 1.57, 0, 0, 1]]}]}  frame, angle, axis
)";

int Usage() {
  std::fputs("glozmu-mesh: bad arguments; see glozmu-mesh --help\n", stderr);
  return 2;
}

int Dump(const char* path) {
  std::string bytes;
  if (!glozmu::ReadFileBytes(path, bytes)) {
    std::fprintf(stderr, "glozmu-mesh: cannot read %s\n", path);
    return 1;
  }
  glozmu::Scene scene;
  scene.name = glozmu::ShortString(path);
  glozmu::Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  std::cout << glozmu::mesh::SceneToJson(scene).dump(2) << "\n";
  return 0;
}

int Convert(int argc, char** argv) {
  std::string tracksPath, primitive;
  std::vector<std::string> paths;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--tracks" || arg == "--primitive") && i + 1 < argc)
      (arg == "--tracks" ? tracksPath : primitive) = argv[++i];
    else if (arg.rfind("--", 0) == 0)
      return Usage();
    else
      paths.push_back(arg);
  }
  if (paths.size() != (primitive.empty() ? 2u : 1u)) return Usage();
  try {
    glozmu::mesh::MeshFile file =
        primitive.empty() ? glozmu::mesh::ImportWithAssimp(paths[0]) : glozmu::mesh::Primitive(primitive);
    if (!tracksPath.empty()) {
      std::string text;
      if (!glozmu::ReadFileBytes(tracksPath, text)) {
        std::fprintf(stderr, "glozmu-mesh: cannot read %s\n", tracksPath.c_str());
        return 1;
      }
      glozmu::mesh::AddTracks(file, nlohmann::json::parse(text));
    }
    if (!glozmu::WriteFileBytes(paths.back(), glozmu::mesh::Write3ds(file))) {
      std::fprintf(stderr, "glozmu-mesh: cannot write %s\n", paths.back().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glozmu-mesh: %s: %s\n", (primitive.empty() ? paths[0] : primitive).c_str(),
                 e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("glozmu-mesh 0.1.0");
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "convert") == 0) return Convert(argc, argv);
  return Usage();
}
