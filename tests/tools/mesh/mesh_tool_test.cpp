/*
 * Runs the glozmu-mesh program as a separate process and checks the .3ds files it writes by
 * loading them with the player's own loader. A test writes its input into a temporary folder,
 * calls the tool through Mesh, asserts the exit status and then compares the loaded Scene, or the
 * JSON printed by dump, with known numbers. The dump tests need a file first, made either by
 * convert or directly with Write3ds. Refusals are checked by exit status and, for track files,
 * also by message and by the absence of an output file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mesh/load_3ds.h"
#include "mesh/scene_fixtures.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

using nlohmann::json;

const std::string kTool = std::string(GLOZMU_BINARY_DIR) + "/glozmu-mesh";

// Holds copies of the two output texts, so a result stays valid after the next run has overwritten
// the files they came from.
struct ToolRun {
  int status;
  std::string out, err;
};

// The shell sends the tool's output into the files stdout and stderr in the test's folder, which
// are read once the command has ended. Error text therefore never mixes with the JSON that dump
// prints.
ToolRun Mesh(const testing::TempDir& dir, const std::string& arguments) {
  const std::string out = (dir.path() / "stdout").string();
  const std::string err = (dir.path() / "stderr").string();
  const int status = testing::RunCommand(kTool + " " + arguments + " > " + out + " 2> " + err);
  return {status, testing::ReadFileBytes(out), testing::ReadFileBytes(err)};
}

// Goes through the player's reader and not through dump, so a mistake shared by the tool's writing
// and printing would still be seen.
Scene LoadBack(const testing::TempDir& dir, const std::string& name) {
  return testing::ReadScene(testing::ReadFileBytes(dir.path() / name));
}

// A primitive with added tracks loads back with the geometry and keys it was given, and dump
// shows exactly what the loader holds.
TEST(MeshTool, PrimitiveWithTracksRoundTripsAndDumps) {
  testing::TempDir dir;
  // A position key is a frame, three coordinates and optionally a tension; the middle key alone
  // sets one, 0.25. The name CUBE ties the keys to the primitive's node.
  const std::string tracks = R"({"nodes": [{"name": "CUBE",
      "position": [[0, 0, 0, 0], [30, 0, 2, 0, 0.25], [60, 4, 2, 0]],
      "rotation": [[0, 0, 0, 0, 1], [60, 1.5, 0, 0, 1]]}]})";
  const std::string out = (dir.path() / "cube.3ds").string();
  const ToolRun convert =
      Mesh(dir, "convert --tracks " + dir.Write("t.json", tracks).string() + " --primitive cube " + out);
  ASSERT_EQ(convert.status, 0) << convert.err;
  const Scene scene = LoadBack(dir, "cube.3ds");
  ASSERT_EQ(scene.objectCount, 1);
  const SceneObject& cube = scene.objects[0];
  EXPECT_EQ(cube.name, "CUBE");
  // A cube has 8 corners, but each of its 6 sides keeps 4 vertices of its own, which makes 24, and
  // splits into 2 triangles, which makes 12.
  EXPECT_EQ(cube.vertexCount, 24);
  EXPECT_EQ(cube.faceCount, 12);
  ASSERT_EQ(cube.positionTrack.count, 3);
  // The tension scales the step between the neighbouring keys: from (0, 0, 0) to (4, 2, 0). The
  // middle key's own position, (0, 2, 0), plays no part in its tangent.
  EXPECT_EQ(cube.positionTrack.items[1].tension, 0.25f);
  EXPECT_TRUE(Vec3Equal(cube.positionTrack.items[1].tangent, (Vec3{1, 0.5f, 0})));  // (4, 2, 0) * 0.25
  ASSERT_EQ(cube.rotationTrack.count, 2);
  EXPECT_EQ(cube.rotationTrack.items[1].frame, 60);

  // Dumps the file that was just loaded, so the JSON can be held against the loader's values as
  // well as against constants.
  const ToolRun dump = Mesh(dir, "dump " + out);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const json shown = json::parse(dump.out);
  EXPECT_EQ(shown["scene"]["objectCount"], 1);
  const json& o = shown["objects"][0];
  EXPECT_EQ(o["vertices"].size(), 24u);
  // Index 11 is the last of the 12 faces, so a list cut short would fail here.
  EXPECT_EQ(o["faces"][11], (json{cube.faces[11].a, cube.faces[11].b, cube.faces[11].c}));
  EXPECT_EQ(o["boundingBox"].size(), 8u);
  EXPECT_EQ(o["meshMatrix"].size(), 16u);
  EXPECT_EQ(o["positionTrack"]["items"][1]["tangent"], (json{1.0, 0.5, 0.0}));
  // The dump writes a rotation with w first; a reader that expects x first would mix up the parts.
  const Quat& q = cube.rotationTrack.items[1].rotation;
  EXPECT_EQ(o["rotationTrack"]["items"][1]["rotation"], (json{q.w, q.x, q.y, q.z}));
}

// dump shows every field of the object records, dummies among the counted objects.
TEST(MeshTool, DumpShowsEveryFieldAndTheDummies) {
  testing::TempDir dir;
  // The file is put together in memory and written with Write3ds, without convert, so that the
  // test decides on the nodes itself, a dummy included.
  mesh::MeshFile file;
  file.objects.push_back(testing::Cube24("BOX"));
  // The second node names node 0 as its parent, which is why BOX must come back with the parent
  // name HANDLE. Moving the nodes around would change what that index means.
  file.nodes = {{0xB002, "$$$DUMMY", 0xFFFF, "HANDLE", {}, {}}, {0xB002, "BOX", 0, "", {}, {}}};
  const ToolRun dump = Mesh(dir, "dump " + dir.Write("box.3ds", mesh::Write3ds(file)).string());
  ASSERT_EQ(dump.status, 0) << dump.err;
  const nlohmann::ordered_json shown = nlohmann::ordered_json::parse(dump.out);  // in field order
  EXPECT_EQ(shown["scene"]["objectCount"], 2);
  ASSERT_EQ(shown["objects"].size(), 2u);
  // The list is compared whole and in order: a field added to the dump, removed or moved needs the
  // same change here.
  const std::vector<std::string> fields = {
      "vertices", "texCoords", "texCoords2", "tangents", "binormals", "faces", "faceFlags", "normals",
      "faceNormals", "edges", "vertexFrames", "normalFrames", "vertexCount", "vertexFrameCount", "faceCount",
      "edgeCount", "textureMap", "glossMap", "envMap", "blended", "bumpMap", "refractMap", "toon",
      "castsShadow", "flex", "fur", "silhouetteWidth", "silhouetteSmooth", "toonBlendSource", "toonBlendDest",
      "blendSource", "blendDest", "refractOffset", "refractStrength", "bumpImage", "bumpImageWidth",
      "bumpImageHeight", "envMapLinear", "envMapPlaneS", "envMapPlaneT", "meshMatrix", "inverseMeshMatrix",
      "pivot", "positionTrack", "scaleTrack", "rotationTrack", "morphParameter", "copyRange", "copyStep",
      "copyTextureScale", "furState", "furGravity", "furLayers", "furParameters", "furLayerIndex",
      "depthFactor", "flexState", "flexUseBoundingBox", "flexNone", "boxCulling", "boundingBox", "visible",
      "shadowLightFlags", "texture", "envTexture", "bumpTexture", "bumpTexture2", "toonTexture",
      "glossTexture", "refractTexture", "furTexture", "textureEnvMode", "envTextureEnvMode",
      "bumpTextureEnvMode", "bumpTexture2EnvMode", "toonTextureEnvMode", "glossTextureEnvMode",
      "refractTextureEnvMode", "furTextureEnvMode", "surfaceAmbient", "surfaceDiffuse", "surfaceSpecular",
      "surfaceShininess", "name", "parentName", "parentId", "isDummy"};
  for (const auto& o : shown["objects"]) {
    std::vector<std::string> keys;
    // Works because the dump was parsed as ordered_json; plain json would hand the keys over
    // alphabetically.
    for (const auto& item : o.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, fields) << o["name"];
    EXPECT_EQ(o["texture"], 0);
    EXPECT_EQ(o["textureEnvMode"], 8448);
    EXPECT_EQ(o["blendSource"], 770);
    EXPECT_EQ(o["toonBlendSource"], 774);
    // The literal is a float that is widened for the comparison, so the dump must carry
    // 0.10000000149011612, the float's own value, and not the shorter 0.1.
    EXPECT_EQ(o["surfaceShininess"], 0.1f);
  }
  // The mesh comes first and the dummy after it, although the dummy's node was written first.
  const auto& box = shown["objects"][0];
  EXPECT_EQ(box["parentName"], "HANDLE");
  EXPECT_EQ(box["visible"], 1);
  const auto& handle = shown["objects"][1];
  EXPECT_EQ(handle["name"], "HANDLE");
  EXPECT_EQ(handle["isDummy"], 1);
  // The dummy counts as an object and carries the same fields, but it is not visible and has no
  // geometry.
  EXPECT_EQ(handle["visible"], 0);
  EXPECT_TRUE(handle["vertices"].empty());
}

// The tracks file also brings keyframed cameras (eye, target, roll) and omni lights, still or moving.
TEST(MeshTool, TracksFileAddsCamerasAndLights) {
  testing::TempDir dir;
  // A camera's position and target keys are a frame and three coordinates, its roll keys a frame
  // and one number. A light's position is either three plain numbers, which keep it still, or a
  // list of keys, which make it move.
  const std::string tracks = R"({"cameras": [{"name": "EYE", "position": [[0, 0, -9, 2], [60, 9, 0, 2]],
      "target": [[0, 0, 0, 0]], "roll": [[0, 0], [60, 30]]}],
      "lights": [{"name": "LAMP", "position": [3, -3, 4], "color": [1, 0.5, 0]},
                 {"name": "MOVER", "position": [[0, 1, 2, 3], [60, -1, -2, 5]]}]})";
  const ToolRun convert = Mesh(dir, "convert --tracks " + dir.Write("t.json", tracks).string() +
                                        " --primitive sphere " + (dir.path() / "s.3ds").string());
  ASSERT_EQ(convert.status, 0) << convert.err;
  const Scene scene = LoadBack(dir, "s.3ds");
  ASSERT_EQ(scene.cameraCount, 1);
  const SceneCamera& eye = scene.cameras[0];
  EXPECT_EQ(eye.name, "EYE");
  // The camera's resting position is its first key without the frame number: [0, 0, -9, 2] gives
  // (0, -9, 2).
  EXPECT_TRUE(Vec3Equal(eye.position, (Vec3{0, -9, 2})));
  ASSERT_EQ(eye.positionTrack.count, 2);
  EXPECT_TRUE(Vec3Equal(eye.positionTrack.items[1].value, (Vec3{9, 0, 2})));
  ASSERT_EQ(eye.targetTrack.count, 1);
  ASSERT_EQ(eye.rollTrack.count, 2);
  // Roll is a single number kept in a three-part value, so it is read from x.
  EXPECT_EQ(eye.rollTrack.items[1].value.x, 30);
  ASSERT_EQ(scene.lightCount, 2);
  EXPECT_EQ(scene.lights[0].name, "LAMP");
  EXPECT_EQ(scene.lights[0].color[1], 0.5f);
  EXPECT_EQ(scene.lights[0].position.z, 4);
  // The sphere's faces wind counter-clockwise seen from outside: its normals point outwards.
  const SceneObject& sphere = scene.objects[0];
  // With the origin inside the sphere, a vertex position is also the direction outwards. A
  // positive product means the normal points the same way; faces wound the other way round would
  // give negative ones.
  for (int32_t v = 0; v < sphere.vertexCount; ++v)
    EXPECT_GT(Vec3Dot(sphere.normals[size_t(v)], sphere.vertices[size_t(v)]), 0) << v;
  // A keyframed light moves along its track from where its first key puts it.
  const SceneLight& mover = scene.lights[1];
  EXPECT_TRUE(Vec3Equal(mover.position, (Vec3{1, 2, 3})));
  ASSERT_EQ(mover.positionTrack.count, 2);
  EXPECT_TRUE(Vec3Equal(mover.positionTrack.items[1].value, (Vec3{-1, -2, 5})));
}

// A mesh from another format: assimp imports it, the player loads what it was given.
TEST(MeshTool, ConvertsAnObjFile) {
  testing::TempDir dir;
  // A quad of 2 by 1 units in the plane z = 0. Its texture coordinates are half its positions, so
  // the corner (2, 1) has (1, 0.5) and the expected values can be computed from the vertices.
  const std::string obj =
      "o Quad\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 0.5\nvt 0 0.5\nf 1/1 2/2 3/3 4/4\n";
  const ToolRun convert =
      Mesh(dir, "convert " + dir.Write("quad.obj", obj).string() + " " + (dir.path() / "quad.3ds").string());
  ASSERT_EQ(convert.status, 0) << convert.err;
  const Scene scene = LoadBack(dir, "quad.3ds");
  ASSERT_EQ(scene.objectCount, 2);  // the quad and the scene's root as a dummy
  const SceneObject& quad = scene.objects[0];
  EXPECT_EQ(scene.objects[1].isDummy, 1);
  EXPECT_EQ(quad.vertexCount, 4);
  // The quad is split into two triangles that share corners, so the four vertices stay four.
  EXPECT_EQ(quad.faceCount, 2);
  for (int32_t i = 0; i < 4; ++i) {
    const Vec3& p = quad.vertices[size_t(i)];
    // For the corner (2, 1) this expects u = 1 and v = -0.5. Working from each loaded position
    // makes the check independent of the order in which the vertices arrive.
    EXPECT_EQ(quad.texCoords[size_t(i)].u, p.x / 2);
    EXPECT_EQ(quad.texCoords[size_t(i)].v, -p.y / 2);  // stored negated
  }
  // The source gives no normals, so this one is derived: corners running counter-clockwise in the
  // xy plane face along positive z.
  EXPECT_EQ(quad.normals[0].z, 1.0f);
}

TEST(MeshTool, RefusesWhatItCannotConvert) {
  testing::TempDir dir;
  EXPECT_EQ(Mesh(dir, "convert " + dir.Write("bad.obj", "nonsense\n").string() + " x.3ds").status, 1);
  // Track files whose keys cannot be written: each is refused with what is wrong, nothing written.
  const struct {
    // The frame is the first number of a key. 2147483648 is one more than a signed 32-bit number
    // can hold, and -3e9 lies below the smallest, -2147483648. The last case has a valid frame but
    // one coordinate where three are needed.
    const char* tracks;
    const char* message;
  } cases[] = {
      {R"({"nodes": [{"name": "CUBE", "position": [[5.5e57, 0, 0, 0]]}]})",
       "outside the 32-bit frame numbers"},
      {R"({"nodes": [{"name": "CUBE", "scale": [[2147483648, 1, 1, 1]]}]})",
       "outside the 32-bit frame numbers"},
      {R"({"cameras": [{"name": "EYE", "position": [[-3e9, 0, 0, 0]], "target": []}]})", "outside"},
      {R"({"nodes": [{"name": "CUBE", "position": [[0, 1]]}]})", "keys need a frame and 3 values"},
  };
  for (const auto& c : cases) {
    const ToolRun convert = Mesh(dir, "convert --tracks " + dir.Write("t.json", c.tracks).string() +
                                          " --primitive cube " + (dir.path() / "c.3ds").string());
    EXPECT_EQ(convert.status, 1) << c.tracks;
    EXPECT_NE(convert.err.find(c.message), std::string::npos) << convert.err;
    // A refusal must come before the output is created. The cases share one folder, so a file left
    // by one of them would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.3ds")) << c.tracks;
  }
  // The last 32-bit frame is still one.
  const ToolRun last = Mesh(
      dir, "convert --tracks " +
               dir.Write("t.json", R"({"nodes": [{"name": "CUBE", "position": [[2147483647, 0, 0, 0]]}]})")
                   .string() +
               " --primitive cube " + (dir.path() / "c.3ds").string());
  // Together with the refused 2147483648 this fixes the limit from both sides. It has to be an
  // ASSERT because the next line loads the file that the run should have written.
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(LoadBack(dir, "c.3ds").objects[0].positionTrack.items[0].frame, 2147483647);
}

}  // namespace
}  // namespace glozmu
