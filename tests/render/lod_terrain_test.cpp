#include "render/lod_terrain.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/draw_counters.h"
#include "render/render_fixture.h"
#include "render/scene_renderer.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"

namespace glozmu {
namespace {

using testing::ColourNear;
using testing::PixelAt;

class LodTerrainTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetLodTerrain();
    ResetSceneTable();
    ResetTerrainTable();
    // Seen from above: 80 x 80 units around the origin, z up towards the viewer.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-40, 40, -40, 40, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // A flat w x w grid one unit a cell, centred on the origin, heights up to 1 unit.
  static LodTerrain Flat(int32_t w) {
    LodTerrain t;
    t.gridWidth = t.gridHeight = w;
    const size_t cells = size_t(w) * size_t(w);
    t.heightMap.assign(cells, 0);
    t.errorMap.assign(cells, 0);
    t.objectMap.assign(cells, 0);
    t.scale[0] = t.scale[1] = float(w);
    t.scale[2] = 1;
    t.name = "GROUND";
    return t;
  }
};

TEST_F(LodTerrainTest, RefinesByDistanceQualityAndRoughness) {
  // 16 x 16: a node of size s subdivides while the camera is within 1.5 s (quality 0) of its
  // centre, or 1.5 x its roughness when that is larger. No node of a 16-wide grid has a size the
  // view test applies to.
  const struct {
    const char* what;
    Vec3 camera;
    int32_t quality;
    uint8_t rootError;
    int32_t vertices, faces;
  } cases[] = {
      {"far: the root alone", {0, 0, 100}, 0, 0, 9, 8},
      {"the root's four children, all leaves", {0, 0, 20}, 0, 0, 36, 32},
      // Over the first child: it splits, its four leaves skip the midpoints towards its coarser
      // siblings (6 triangles each), the three siblings keep theirs (8 each).
      {"one child refined", {-4, -4, 10}, 0, 0, 63, 48},
      {"quality 4 reaches three times as far", {0, 0, 60}, 4, 0, 36, 32},
      {"quality 0 at that distance", {0, 0, 60}, 0, 0, 9, 8},
      {"rough ground refines from afar", {0, 0, 100}, 0, 255, 36, 32},
  };
  for (const auto& c : cases) {
    LodTerrain t = Flat(16);
    t.lodQuality = c.quality;
    t.errorMap[8 * 16 + 8] = c.rootError;
    SceneObject ground = NewMeshObject("GROUND");
    EXPECT_EQ(BuildLodMesh(ground, t, c.camera), 0) << c.what;
    EXPECT_EQ(ground.vertexCount, c.vertices) << c.what;
    EXPECT_EQ(ground.faceCount, c.faces) << c.what;
    for (int32_t f = 0; f < ground.faceCount; ++f)
      for (int k = 0; k < 3; ++k) ASSERT_LT(ground.faces[size_t(f)][k], ground.vertexCount) << c.what;
  }
}

TEST_F(LodTerrainTest, CoarsestMeshSpansTheGridAndWrapsItsFarEdgeHeights) {
  LodTerrain t = Flat(16);
  t.heightMap[0] = 255;          // (0, 0): the far corner reads it too
  t.heightMap[8 * 16 + 8] = 51;  // the centre
  t.scale[2] = 2;
  SceneObject ground = NewMeshObject("GROUND");
  BuildLodMesh(ground, t, {0, 0, 100});
  ASSERT_EQ(ground.faceCount, 8);
  const float top = float(255 * 0.003921568 * 2);
  const struct {
    int v;
    Vec3 at;
    float u, w;
  } cases[] = {
      {0, {0, 0, float(51 * 0.003921568 * 2)}, 0.5f, 0.5f},
      {1, {-8, -8, top}, 0, 0},
      {5, {8, 8, top}, 1, 1},  // grid point (16, 16) wraps to (0, 0)
      {3, {8, -8, top}, 1, 0},
      {6, {0, 8, 0}, 0.5f, 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Vec3Equal(ground.vertices[size_t(c.v)], c.at)) << c.v;
    EXPECT_EQ(ground.texCoords[size_t(c.v)].u, c.u) << c.v;
    EXPECT_EQ(ground.texCoords[size_t(c.v)].v, c.w) << c.v;
  }
  // Counter-clockwise seen from above, so back-face culling keeps the ground.
  for (int32_t f = 0; f < ground.faceCount; ++f) {
    const Face& face = ground.faces[size_t(f)];
    const Vec3 &a = ground.vertices[size_t(face.a)], &b = ground.vertices[size_t(face.b)],
               &c = ground.vertices[size_t(face.c)];
    EXPECT_GT((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x), 0) << f;
  }
}

TEST_F(LodTerrainTest, NodesBehindTheCameraLeaveNoTriangles) {
  LodTerrain t = Flat(64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60, 1, 0.1, 200);
  glMatrixMode(GL_MODELVIEW);
  gluLookAt(0, 0, 1, 10, 0, 1, 0, 0, 1);  // looking along +x
  SceneObject ground = NewMeshObject("GROUND");
  BuildLodMesh(ground, t, {0, 0, 1});
  // The nodes of half-size 4 nearest the camera, centred at (-4, +-4) behind it and (4, +-4) ahead:
  // close enough to subdivide, so they meet the view test. Farther nodes stay leaves before it.
  int behind = 0, ahead = 0;
  for (int32_t f = 0; f < ground.faceCount; ++f) {
    const Face& face = ground.faces[size_t(f)];
    double x = 0, y = 0;
    for (int k = 0; k < 3; ++k) {
      x += ground.vertices[size_t(face[k])].x / 3.0;
      y += ground.vertices[size_t(face[k])].y / 3.0;
    }
    if (std::abs(y) >= 7.5) continue;
    behind += x > -8 && x < -0.5;
    ahead += x > 0.5 && x < 8;
  }
  EXPECT_EQ(behind, 0);
  EXPECT_GT(ahead, 0);
}

TEST_F(LodTerrainTest, ObjectsArePlacedOnSubdividedNodesOnly) {
  LodTerrain t = Flat(16);
  t.objectMap[8 * 16 + 8] = 3;  // the root's centre: subdivided with the camera at (0, 0, 20)
  t.heightMap[8 * 16 + 8] = 100;
  t.objectMap[4 * 16 + 4] = 1;  // a leaf's centre: nothing
  SceneObject ground = NewMeshObject("GROUND");
  ASSERT_EQ(BuildLodMesh(ground, t, {0, 0, 20}), 1);
  const PlacedObject& p = t.placedObjects[0];
  EXPECT_EQ(p.objectIndex, 2);
  EXPECT_EQ(p.angle, float(1.4 * 100));
  EXPECT_TRUE(Vec3Equal(p.position, Vec3{0, 0, float(100 * 0.003921568)}));
}

TEST_F(LodTerrainTest, PlacementStopsAtThreeHundredAndSaysSoOnce) {
  // Rough everywhere: all 341 nodes above the smallest subdivide and each asks for an object.
  LodTerrain t = Flat(64);
  std::fill(t.errorMap.begin(), t.errorMap.end(), uint8_t(255));
  std::fill(t.objectMap.begin(), t.objectMap.end(), uint8_t(1));
  SceneObject ground = NewMeshObject("GROUND");
  for (int build = 0; build < 2; ++build) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BuildLodMesh(ground, t, {0, 0, 1}), kMaxPlacedObjects);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("more than 300") != std::string::npos, build == 0) << said;
  }
  EXPECT_EQ(t.placedObjectCount, kMaxPlacedObjects);
  EXPECT_EQ(ground.faceCount, 64 * 64 / 4 * 8);  // every half-size-1 leaf with all its midpoints
}

TEST_F(LodTerrainTest, PlacedObjectsAppearAtTheirCellsAndTheGroundObjectIsNeverPlaced) {
  // The terrain's scene: a red cube of side 2, then the ground (always last).
  Scene& scene = gSceneTable.scenes.emplace_back(testing::CubeScene({{"TREE", {0, 0, 0}}}));
  scene.objects[0].texture = int32_t(Solid(255, 0, 0));
  scene.objects[0].textureEnvMode = kEnvReplace;
  SceneObject ground = NewMeshObject("GROUND");
  ground.texture = int32_t(Solid(255, 255, 255));
  ground.textureEnvMode = kEnvReplace;
  scene.objects.push_back(ground);
  scene.objectCount = 2;
  LodTerrain t = Flat(16);
  t.scale[0] = t.scale[1] = 64;  // 4 units a cell
  t.objectIndex = 1;
  t.objectMap[8 * 16 + 8] = 1;  // the cube at the centre
  t.objectMap[4 * 16 + 4] = 2;  // the ground itself, on a subdivided node: left out
  t.errorMap[8 * 16 + 8] = t.errorMap[4 * 16 + 4] = 255;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ResetDrawCounters();
  DrawLodTerrain(t, 0, {0, 0, 100});
  EXPECT_EQ(t.placedObjectCount, 2);
  EXPECT_EQ(gDrawCounters.objectCounter, 2);  // the ground and one cube
  const int centre = testing::kGlWidth / 2;
  EXPECT_TRUE(ColourNear(PixelAt(centre, centre), 255, 0, 0));
  EXPECT_TRUE(ColourNear(PixelAt(centre + 16, centre), 255, 255, 255));  // 5 units off the cube
  EXPECT_TRUE(ColourNear(PixelAt(centre - 54, centre - 54), 255, 255, 255));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LodTerrainTest, SceneWithoutAValidCameraDrawsNoTerrain) {
  Scene& terrainScene = gSceneTable.scenes.emplace_back();
  terrainScene.objects.push_back(NewMeshObject("GROUND"));
  terrainScene.objectCount = 1;
  gTerrainTable.terrains.push_back(Flat(16));
  for (int32_t active : {0, -1, 3}) {
    Scene scene = testing::CubeScene({});
    scene.lodTerrainIndex = 0;
    if (active != 0) {
      SceneCamera camera;
      camera.position = {0, 0, 100};
      scene.cameras.push_back(camera);
      scene.cameraCount = 1;
    }
    scene.activeCamera = active;
    ResetDrawCounters();
    RenderScene(scene, 0, 0);
    EXPECT_EQ(gDrawCounters.objectCounter, 0) << active;
    EXPECT_EQ(gSceneTable.scenes[0].objects[0].faceCount, 0) << active;
  }
}

}  // namespace
}  // namespace glozmu
