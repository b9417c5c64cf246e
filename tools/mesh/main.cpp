// glozmu-mesh: shows 3DS files as the player loads them and writes 3DS files from modern formats.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/command_line.h"
#include "convert.h"
#include "core/file_bytes.h"
#include "core/short_string.h"
#include "mesh/load_3ds.h"
#include "scene_json.h"

namespace {

// This text, kConvertHelp and the Choice in main each list the four shape names, so a new shape
// has to be added in all three as well as in Primitive.
const char kUsage[] = R"(usage: glozmu-mesh dump FILE.3DS
       glozmu-mesh convert [--tracks TRACKS.json] IN OUT.3DS
       glozmu-mesh convert [--tracks TRACKS.json] --primitive cube|sphere|torus|plane OUT.3DS

dump     prints the scene exactly as the player loads it, as JSON.
convert  writes a 3DS file the player loads from any mesh format assimp imports, or a test shape.
Each command takes --help; --version shows the version.
)";

// Describes the layout SceneToJson builds; a renamed key or a changed array order there has to be
// repeated here.
const char kDumpHelp[] = R"(usage: glozmu-mesh dump FILE.3DS
Prints the scene exactly as the player loads it, as JSON: "scene" (the scene's own values),
"objects", "cameras" and "lights" with every field of their records. Vectors are arrays, matrices
their 16 numbers in the record's order, bounding boxes their 8 corners, key lists {capacity,
count, items: [{frame, tension, value, tangent}]}, rotation keys {frame, rotation, controlIn,
controlOut} with quaternions as [w, x, y, z]. Dummy nodes are objects (counted in objectCount) with
empty arrays; vertex frames are listed as many as are filled, a bump image by its byte count.
Names show one character per byte.
)";

const char kConvertHelp[] = R"(usage: glozmu-mesh convert [--tracks TRACKS.json] IN OUT.3DS
       glozmu-mesh convert [--tracks TRACKS.json] --primitive cube|sphere|torus|plane OUT.3DS
Writes a 3DS file the player loads from any mesh format assimp imports (OBJ, glTF/GLB, FBX, PLY,
DAE, ...): triangle meshes with mapping coordinates, every node of the hierarchy (nodes without
meshes as dummies) with its transform relative to its parent as keys (the animation's, at 60 frames
a second, where the source is animated), cameras and point lights. --primitive writes a test shape
instead (centred on the origin, side 2). --tracks adds keyframe tracks to the objects they name:
  {"nodes": [{"name": "CUBE",
              "position": [[0, 0, 0, 0], [60, 0, 2, 0, 0.5]],   frame, x, y, z, tension?
              "scale":    [[0, 1, 1, 1]],
              "rotation": [[0, 0, 0, 0, 1], [60, 1.57, 0, 0, 1]]}],  frame, angle, axis
   "cameras": [{"name": "CAM", "position": [[0, 0, -9, 2]], "target": [[0, 0, 0, 0]],
                "roll": [[0, 0]]}],                      keyframed eye, target and roll
   "lights": [{"name": "LAMP", "position": [3, -3, 4], "color": [1, 1, 1]}]}   omni lights
A light's position may also be keys, [[frame, x, y, z, tension?], ...]: a moving light.
)";

using glozmu::cli::Arguments;

// Reads positional[0] without checking the count itself, relying on the 1, 1 that main's table
// gives for dump.
int Dump(const Arguments& arguments) {
  const std::string& path = arguments.positional[0];
  std::string bytes;
  if (!glozmu::ReadFileBytes(path, bytes)) return glozmu::cli::Fail(arguments, "cannot read " + path);
  glozmu::Scene scene;
  // Set before the load, so the scene already carries its path as name when Read3ds runs.
  scene.name = glozmu::ShortString(path);
  // The view points into bytes and carries its own length, since a 3DS file is full of zero bytes
  // and cannot end at the first one.
  glozmu::Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  // dump throws on strings that are not valid UTF-8, which is why SceneToJson recodes the names
  // first; 2 is the indentation.
  std::cout << glozmu::mesh::SceneToJson(scene).dump(2) << "\n";
  return glozmu::cli::kExitSuccess;
}

// Builds the whole file in memory, then the tracks, then writes: a failed import or a bad track
// file ends the command before OUT.3DS is touched.
int Convert(const Arguments& arguments) {
  const std::string tracksPath = glozmu::cli::TextOption(arguments, "--tracks");
  const std::string primitive = glozmu::cli::TextOption(arguments, "--primitive");
  const std::vector<std::string>& paths = arguments.positional;
  // The table in main admits one or two paths because the number depends on --primitive; the exact
  // count is settled here. "convert a.obj" has one path where two are wanted and gets the usage
  // error, while "--primitive cube a.3ds" passes with one.
  if (paths.size() != (primitive.empty() ? 2u : 1u))
    return glozmu::cli::UsageError(arguments,
                                   primitive.empty() ? "wants IN OUT.3DS" : "--primitive wants only OUT.3DS");
  // ConvertError and the JSON library's exceptions all derive from std::exception, so the one
  // handler below turns either into a message and a failure exit.
  try {
    glozmu::mesh::MeshFile file =
        primitive.empty() ? glozmu::mesh::ImportWithAssimp(paths[0]) : glozmu::mesh::Primitive(primitive);
    // Comes after the mesh is built because AddTracks looks up its objects by name in the file.
    if (!tracksPath.empty()) {
      std::string text;
      if (!glozmu::ReadFileBytes(tracksPath, text))
        return glozmu::cli::Fail(arguments, "cannot read " + tracksPath);
      glozmu::mesh::AddTracks(file, nlohmann::json::parse(text));
    }
    // OUT is the last path in both forms: index 1 after IN, index 0 with --primitive.
    if (!glozmu::WriteFileBytes(paths.back(), glozmu::mesh::Write3ds(file)))
      return glozmu::cli::Fail(arguments, "cannot write " + paths.back());
  } catch (const std::exception& e) {
    return glozmu::cli::Fail(arguments, (primitive.empty() ? paths[0] : primitive) + ": " + e.what());
  }
  return glozmu::cli::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  namespace cli = glozmu::cli;
  // Each entry holds name, help, least and greatest number of paths, options and handler; the
  // handlers index their paths on the strength of these counts.
  const cli::ProgramSpec tool{
      "glozmu-mesh",
      kUsage,
      {{"dump", kDumpHelp, 1, 1, {}, Dump},
       {"convert",
        kConvertHelp,
        1,
        2,
        {cli::Text("--tracks"), cli::Choice("--primitive", {"cube", "sphere", "torus", "plane"})},
        Convert}}};
  return cli::RunProgram(tool, argc, argv);
}
