/*
 * Checks the 3DS loader by describing a scene in a MeshFile, turning it into bytes with Write3ds
 * and reading those back through ReadScene, so that most tests need no file on disk. Lights,
 * merged normals, key tracks, the node hierarchy, matrices and cameras are each compared with
 * values derived from the description. Damaged input is made by patching or cutting good bytes, or
 * by writing chunks by hand whose counts exceed their data. The last tests go through the file
 * system: a missing file, and foreign models whose counts are compared with those the assimp tool
 * prints.
 */
#include "mesh/load_3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "core/short_string.h"
#include "mesh/scene_fixtures.h"
#include "support/data_dir.h"

namespace glozmu {
namespace {

using mesh::MeshFile;
using mesh::MeshKey;
using mesh::MeshNode;
using mesh::MeshTrack;
using testing::ReadScene;

TEST(Load3ds, NineLightsKeepEightAndColoursCarryOver) {
  MeshFile file;
  for (int i = 0; i < 9; ++i) {
    mesh::MeshLight light;
    light.name = "L" + std::to_string(i);
    light.position[0] = float(i);
    // Light 1 alone has a colour, so light 0 shows the starting value and lights 2 to 7 show the
    // one carried over from light 1.
    if (i == 1) light.color = std::array<float, 3>{0.25f, 0.5f, 1.0f};
    file.lights.push_back(light);
  }
  const Scene scene = ReadScene(mesh::Write3ds(file));
  // The ninth light is dropped and the first eight stay in file order, which is why index 7 holds
  // L7 below.
  ASSERT_EQ(scene.lightCount, 8);
  ASSERT_EQ(scene.lights.size(), 8u);
  // Black before the first float colour; a light without one keeps the previous light's.
  EXPECT_EQ(scene.lights[0].color[2], 0.0f);
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(scene.lights[size_t(i)].color[0], 0.25f) << i;
    EXPECT_EQ(scene.lights[size_t(i)].color[2], 1.0f) << i;
  }
  EXPECT_EQ(scene.lights[7].name, "L7");
  EXPECT_EQ(scene.lights[7].position.x, 7.0f);
  EXPECT_EQ(scene.lights[7].flareSize, 1.0f);
}

TEST(Load3ds, CubeOf24VerticesGetsMergedNormalsAndNegatedV) {
  MeshFile file;
  file.objects.push_back(testing::Cube24("BOX"));
  const Scene scene = ReadScene(mesh::Write3ds(file));
  ASSERT_EQ(scene.objectCount, 1);
  const SceneObject& box = scene.objects[0];
  ASSERT_EQ(box.vertexCount, 24);
  ASSERT_EQ(box.faceCount, 12);
  for (const TexCoord& t : box.texCoords) EXPECT_EQ(t.v, -0.25f);

  // Every corner: the normalised sum of the face normals of every triangle touching that position,
  // the same on all three coincident vertices.
  std::map<std::tuple<float, float, float>, std::array<double, 3>> sums;
  for (const Face& f : box.faces)
    for (int k = 0; k < 3; ++k) {
      const Vec3 &a = box.vertices[size_t(f.a)], &b = box.vertices[size_t(f.b)],
                 &c = box.vertices[size_t(f.c)];
      const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      const Vec3& p = box.vertices[size_t(f[k])];
      // Keyed by exact position, so the coincident vertices of a corner add into one sum. A new
      // entry starts at zero.
      auto& s = sums[{p.x, p.y, p.z}];
      // The cross product of the two edges is added without normalising it, so a triangle weighs
      // by its area. The edge order e1, e2 follows the face's winding and decides which way the
      // normal points.
      s[0] += e1[1] * e2[2] - e2[1] * e1[2];
      s[1] += e1[2] * e2[0] - e2[2] * e1[0];
      s[2] += e2[1] * e1[0] - e1[1] * e2[0];
    }
  ASSERT_EQ(sums.size(), 8u);
  for (int32_t i = 0; i < box.vertexCount; ++i) {
    const Vec3& p = box.vertices[size_t(i)];
    const auto& s = sums[{p.x, p.y, p.z}];
    const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    EXPECT_NEAR(box.normals[size_t(i)].x, s[0] / len, 1e-6);
    EXPECT_NEAR(box.normals[size_t(i)].y, s[1] / len, 1e-6);
    EXPECT_NEAR(box.normals[size_t(i)].z, s[2] / len, 1e-6);
    for (int32_t j = 0; j < box.vertexCount; ++j) {
      if (Vec3Equal(p, box.vertices[size_t(j)])) {
        // Compared exactly, unlike the sums above: normals that differed even in the last bit
        // would not count as merged.
        EXPECT_TRUE(Vec3Equal(box.normals[size_t(i)], box.normals[size_t(j)]));
      }
    }
  }
  // Pins the corner order: 0 is the minimum and 7 the maximum, and between them index 1 raises z
  // while index 2 raises x.
  EXPECT_EQ(box.boundingBox[0].x, -1.0f);
  EXPECT_EQ(box.boundingBox[7].z, 1.0f);
  EXPECT_EQ(box.boundingBox[2].x, 1.0f);  // (max x, min y, min z)
  EXPECT_EQ(box.boundingBox[2].y, -1.0f);
  EXPECT_EQ(box.boundingBox[1].z, 1.0f);  // (min x, min y, max z)
}

TEST(Load3ds, DegenerateFaceAndFacelessVerticesGetTheFallbackNormal) {
  MeshFile file;
  mesh::MeshObject flat;
  flat.name = "FLAT";
  // The first three vertices share one position, so the face has no area and its cross product is
  // zero. The fourth vertex belongs to no face.
  flat.vertices = {1, 2, 3, 1, 2, 3, 1, 2, 3, 5, 5, 5};
  flat.faces = {0, 1, 2};
  file.objects.push_back(flat);
  const Scene scene = ReadScene(mesh::Write3ds(file));
  const SceneObject& o = scene.objects[0];
  const float k = kFallbackNormal;
  // Each addition is rounded to float before the next. The comparison below is exact, so the sum
  // has to be rounded at the same steps as in the loader.
  const float sum = float(double(float(double(k) + k)) + k);  // three coincident vertices merged
  Vec3 unit{sum, sum, sum};
  Vec3Normalize(unit);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Vec3Equal(o.normals[size_t(i)], unit)) << i;
  Vec3 face{k, k, k};
  Vec3Normalize(face);
  EXPECT_TRUE(Vec3Equal(o.faceNormals[0], face));
  EXPECT_TRUE(Vec3Equal(o.normals[3], (Vec3{k, k, k})));  // no face: the fallback itself
}

TEST(Load3ds, TrackTangentsFollowTheTensionFlags) {
  MeshFile file;
  file.objects.push_back(testing::Cube24("BOX"));
  MeshNode node;
  node.name = "BOX";
  // The position keys leave the tension out and the scale keys give one each, so the two tracks
  // cover both the default and the stored value.
  MeshTrack untensioned{0xB020, {{0, {}, {0, 0, 0}}, {10, {}, {2, 4, 6}}, {20, {}, {4, 10, 2}}}};
  MeshTrack tensioned{0xB022, {{0, 0.25f, {1, 1, 1}}, {10, 2.0f, {2, 2, 2}}, {20, 0.0f, {5, 1, 3}}}};
  node.tracks = {untensioned, tensioned};
  file.nodes.push_back(node);
  const Scene scene = ReadScene(mesh::Write3ds(file));
  const KeyList& position = scene.objects[0].positionTrack;
  ASSERT_EQ(position.count, 3);
  EXPECT_EQ(position.capacity, 3);
  EXPECT_EQ(position.items[1].tension, 0.5f);
  // Half the difference of the neighbours, with the default tension 0.5: (4 - 0, 10 - 0, 2 - 0) *
  // 0.5 = (2, 5, 1). The end keys have no such pair and stay at zero.
  EXPECT_TRUE(Vec3Equal(position.items[1].tangent, (Vec3{2, 5, 1})));
  EXPECT_TRUE(Vec3Equal(position.items[0].tangent, Vec3{}));
  EXPECT_TRUE(Vec3Equal(position.items[2].tangent, Vec3{}));
  const KeyList& scale = scene.objects[0].scaleTrack;
  ASSERT_EQ(scale.count, 3);
  EXPECT_EQ(scale.items[0].tension, 0.25f);
  EXPECT_TRUE(Vec3Equal(scale.items[1].tangent, (Vec3{8, 0, 4})));  // (5-1, 1-1, 3-1) * 2
}

TEST(Load3ds, RotationKeysAccumulateAndGetControlPoints) {
  MeshFile file;
  file.objects.push_back(testing::Cube24("BOX"));
  MeshNode node;
  node.name = "BOX";
  // A rotation key in the file holds an angle in radians and then an axis, and turns on from the
  // key before it. The stored rotations are therefore 0, 90 and 180 degrees.
  const float quarter = float(3.14159265358979 / 2);
  node.tracks = {
      {0xB021, {{0, {}, {0, 0, 0, 1}}, {10, 0.3f, {quarter, 0, 0, 1}}, {20, {}, {quarter, 0, 0, 1}}}}};
  file.nodes.push_back(node);
  const Scene scene = ReadScene(mesh::Write3ds(file));
  const RotationKeyList& track = scene.objects[0].rotationTrack;
  ASSERT_EQ(track.count, 3);
  EXPECT_EQ(track.items[0].rotation.w, 1.0f);
  EXPECT_NEAR(track.items[2].rotation.w, 0.0f, 1e-6);  // two quarter turns about z
  EXPECT_NEAR(track.items[2].rotation.z, 1.0f, 1e-6);
  // Evenly spaced rotations: the inner control points lie on the arc a sixth of a turn around.
  const Quat& out = track.items[1].controlOut;
  // Twice the atan2 of z and w gives the angle back. Leaving the 90 degree key, the control point
  // is a third of the way to 180, at 120 degrees; the incoming one is at 60.
  EXPECT_NEAR(std::atan2(out.z, out.w) * 2, quarter + quarter / 3, 1e-5);
  const Quat& in = track.items[1].controlIn;
  EXPECT_NEAR(std::atan2(in.z, in.w) * 2, quarter - quarter / 3, 1e-5);
  EXPECT_NEAR(std::atan2(track.items[0].controlOut.z, track.items[0].controlOut.w) * 2, quarter / 3, 1e-5);
  EXPECT_EQ(track.items[0].controlIn.w, 0.0f);  // the ends have one control point each
}

TEST(Load3ds, DummyWithInstanceNameAndParentsFromNodeOrder) {
  MeshFile file;
  for (const char* name : {"A", "B", "C", "D"}) file.objects.push_back(testing::Cube24(name));
  // The number after the name places a node in the hierarchy: B with 0 goes under A, C with 1
  // under B, D with 0 under A again, and the dummy with 3 under D.
  file.nodes = {{0xB002, "A", 0xFFFF, "", {}, {}},
                {0xB002, "B", 0, "", {}, {}},
                {0xB002, "C", 1, "", {}, {}},
                {0xB002, "D", 0, "", {}, {}},
                {0xB002, "$$$DUMMY", 3, "HELPER", {}, {}}};
  file.segment = std::array<int32_t, 2>{5, 99};
  const Scene scene = ReadScene(mesh::Write3ds(file));
  ASSERT_EQ(scene.objectCount, 5);  // a dummy is an object and counts
  ASSERT_EQ(scene.objects.size(), 5u);
  EXPECT_EQ(scene.objects[0].parentName, "");
  EXPECT_EQ(scene.objects[0].parentId, kNoParent);
  EXPECT_EQ(scene.objects[1].parentName, "A");
  EXPECT_EQ(scene.objects[2].parentName, "B");
  EXPECT_EQ(scene.objects[3].parentName, "A");
  const SceneObject& dummy = scene.objects[4];
  // A dummy is known by its instance name; the marker name it has in the node is not kept.
  EXPECT_EQ(dummy.name, "HELPER");
  EXPECT_EQ(dummy.isDummy, 1);
  EXPECT_EQ(dummy.visible, 0);
  EXPECT_EQ(dummy.vertexCount, 0);
  EXPECT_EQ(dummy.parentName, "D");  // the previous node is shallower
  EXPECT_EQ(scene.firstKeyFrame, 5);
  EXPECT_EQ(scene.lastKeyFrame, 99);
}

// The A/B/C/D hierarchy with a dummy between A and B: the dummy counts, is B's parent, and D (a
// sibling of the dummy) walks up through it to A.
TEST(Load3ds, DummyInTheMiddleOfTheHierarchyIsAParentLikeAMesh) {
  MeshFile file;
  for (const char* name : {"A", "B", "C", "D"}) file.objects.push_back(testing::Cube24(name));
  file.nodes = {{0xB002, "A", 0xFFFF, "", {}, {}},
                {0xB002, "$$$DUMMY", 0, "MID", {}, {}},
                {0xB002, "B", 1, "", {}, {}},
                {0xB002, "C", 2, "", {}, {}},
                {0xB002, "D", 0, "", {}, {}}};
  const Scene scene = ReadScene(mesh::Write3ds(file));
  ASSERT_EQ(scene.objectCount, 5);
  ASSERT_EQ(scene.objects.size(), 5u);
  // Meshes come first and the dummy last, although its node is second. B at index 1 thus has its
  // parent at index 4, so a parent need not come before its child in the list.
  const struct {
    size_t index;
    const char *name, *parent;
  } wants[] = {{0, "A", ""}, {1, "B", "MID"}, {2, "C", "B"}, {3, "D", "A"}, {4, "MID", "A"}};
  for (const auto& w : wants) {
    EXPECT_EQ(scene.objects[w.index].name, w.name);
    EXPECT_EQ(scene.objects[w.index].parentName, w.parent) << w.name;
  }
  EXPECT_EQ(scene.objects[4].isDummy, 1);
}

TEST(Load3ds, MeshMatrixPivotCamerasAndAmbient) {
  MeshFile file;
  mesh::MeshObject box = testing::Cube24("BOX");
  box.matrix = std::array<float, 12>{2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3};
  file.objects.push_back(box);
  file.ambient = std::array<float, 3>{0.1f, 0.2f, 0.3f};
  file.cameras.push_back({"CAM", {1, 2, 3}, {4, 5, 6}, 7, 35});
  MeshNode node;
  node.name = "BOX";
  node.pivot = std::array<float, 3>{1, 1, 1};
  file.nodes.push_back(node);
  const Scene scene = ReadScene(mesh::Write3ds(file));
  const SceneObject& o = scene.objects[0];
  EXPECT_TRUE(Vec3Equal(o.pivot, (Vec3{-1, -2, -3})));
  // The normal matrix of a uniform scale 2 is 0.5 on the diagonal; the pivot moves the translation.
  EXPECT_EQ(o.meshMatrix[0], 0.5f);
  EXPECT_EQ(o.meshMatrix[12], -1.0f);
  // The two matrices undo each other: x goes to 0.5 * x - 1, and back by 2 * x + 2. That is why
  // the translation here is 2.
  EXPECT_EQ(o.inverseMeshMatrix[0], 2.0f);
  EXPECT_EQ(o.inverseMeshMatrix[12], 2.0f);
  EXPECT_EQ(scene.ambientColor[2], 0.3f);
  ASSERT_EQ(scene.cameraCount, 1);
  EXPECT_EQ(scene.cameras[0].lens, 35.0f);
  EXPECT_EQ(scene.cameras[0].bank, 7.0f);
  EXPECT_TRUE(Vec3Equal(scene.cameras[0].target, (Vec3{4, 5, 6})));
  EXPECT_EQ(scene.cameras[0].zScale, 1.0f);
}

// Broken files end their loops instead of hanging or reading outside the file.
TEST(Load3ds, BrokenChunksEndTheirLoops) {
  MeshFile file;
  file.objects.push_back(testing::Cube24("BOX"));
  const std::string good = mesh::Write3ds(file);
  // A 3DS chunk starts with a two-byte id and then a four-byte length, low byte first, so the
  // length begins at offset 2. The bytes are taken by value, which leaves the good file intact for
  // the other cases.
  const auto patchLength = [](std::string bytes, size_t at, uint32_t length) {
    for (int i = 0; i < 4; ++i) bytes[at + 2 + size_t(i)] = char(length >> (8 * i));
    return bytes;
  };
  // Both bytes of the editor chunk's id are 0x3D, so the first match in the file is taken as the
  // start of that chunk.
  const size_t editor = good.find("\x3D\x3D");
  ASSERT_NE(editor, std::string::npos);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zero-length editor", patchLength(good, editor, 0)},
      {"editor longer than the file", patchLength(good, editor, 0x7FFFFFFF)},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"huge counts",
       [&] {
         mesh::ChunkWriter w;
         w.Begin(0x4D4D);
         w.Begin(0x3D3D);
         w.Begin(0x4000);
         w.String("X");
         w.Begin(0x4100);
         // The vertex, face and texture coordinate chunks each announce 65535 entries and then end
         // without any data.
         for (uint16_t id : {0x4110, 0x4120, 0x4140}) {
           w.Begin(id);
           w.U16(0xFFFF);
           w.End();
         }
         // Closes the mesh, the object and the editor chunk, so that the key frame chunk written
         // next is a sibling of the editor inside the main chunk.
         w.End();
         w.End();
         w.End();
         w.Begin(0xB000);
         w.Begin(0xB002);
         w.Begin(0xB010);
         w.String("X");
         w.U32(0);
         w.U16(0xFFFF);
         w.End();
         w.Begin(0xB020);
         w.U16(0);
         w.U32(0);
         w.U32(0);
         // The key count, the largest 32-bit value, with no key after it.
         w.U32(0xFFFFFFFF);
         w.End();
         w.End();
         w.End();
         w.End();
         return w.bytes;
       }()},
      {"not a 3DS file", "hello"},
  };
  for (const auto& c : cases) {
    const Scene scene = ReadScene(c.bytes);
    // What remains of a broken scene is left open. The arrays must only agree with their counts,
    // and no face may point past the vertices.
    for (const SceneObject& o : scene.objects) {
      EXPECT_EQ(o.vertices.size(), size_t(o.vertexCount)) << c.what;
      for (const Face& f : o.faces)
        EXPECT_TRUE(f.a < o.vertexCount && f.b < o.vertexCount && f.c < o.vertexCount) << c.what;
      // Storage for keys must not be sized from the count the file claims; the huge track may end
      // up with room for one key at most.
      EXPECT_LE(o.positionTrack.capacity, 1) << c.what;
    }
  }
}

class Load3dsFile : public testing::DataDirTest {};

TEST_F(Load3dsFile, MissingFileGivesTheDefaultsAndTheName) {
  Scene scene;
  // A value left from earlier use, to show that the loader resets the scene even when it cannot
  // open the file.
  scene.objectCount = 3;
  Load3ds("MODELS\\NONE.3DS", scene);
  EXPECT_EQ(scene.name, "MODELS\\NONE.3DS");
  EXPECT_EQ(scene.objectCount, 0);
  EXPECT_EQ(scene.fogStart, 10.0f);
  EXPECT_EQ(scene.fogEnd, 50.0f);
  EXPECT_EQ(scene.lodTerrainIndex, -1);
  EXPECT_EQ(scene.lightingEnabled, 1);
}

// What `assimp info --raw` reports for a file: meshes (one per mesh object), faces, cameras, lights.
std::map<std::string, int> AssimpCounts(const std::filesystem::path& file) {
  std::map<std::string, int> counts;
  std::FILE* pipe = ::popen(("assimp info '" + file.string() + "' --raw 2>/dev/null").c_str(), "r");
  // An empty map makes the caller's check for "Faces" fail, so a tool that cannot be started is
  // reported there and not taken for a count of zero.
  if (!pipe) return counts;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char key[64];
    int value;
    // The key is letters only and must be followed at once by a colon and a number; other lines of
    // the report are skipped. The width 63 leaves room for the terminator in key, and emplace
    // keeps the first value if a label comes twice.
    if (std::sscanf(line, "%63[A-Za-z]: %d", key, &value) == 2) counts.emplace(key, value);
  }
  ::pclose(pipe);
  return counts;
}

// Files written by other programs load with the counts assimp's own reader finds.
TEST(Load3dsForeignFiles, LoadWithTheCountsAssimpReports) {
  const std::filesystem::path dir = "/usr/share/assimp/models/3DS";
  ASSERT_TRUE(std::filesystem::exists(dir)) << "needs Debian's assimp-testmodels (scripts/setup)";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string extension = entry.path().extension().string();
    // Brings the extension to one case, so .3ds and .3DS files are both taken.
    UpperCaseAscii(extension);
    if (extension != ".3DS") continue;
    ++files;
    const std::map<std::string, int> expected = AssimpCounts(entry.path());
    ASSERT_TRUE(expected.count("Faces")) << "needs assimp-utils: " << entry.path();
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const Scene scene = ReadScene(bytes);
    int faces = 0, meshes = 0;
    for (const SceneObject& o : scene.objects) {
      // A dummy counts as an object in the scene but has no mesh, so it would spoil the comparison
      // with the reported mesh count.
      if (o.isDummy) continue;
      ++meshes;
      faces += o.faceCount;
      EXPECT_EQ(o.vertices.size(), size_t(o.vertexCount));
    }
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(meshes, expected.at("Meshes")) << name;
    EXPECT_EQ(faces, expected.at("Faces")) << name;
    EXPECT_EQ(scene.cameraCount, expected.at("Cameras")) << name;
    EXPECT_EQ(scene.lightCount, expected.at("Lights")) << name;
  }
  // Keeps the test from passing on a directory with few or no models, where the loop above would
  // check next to nothing.
  EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace glozmu
