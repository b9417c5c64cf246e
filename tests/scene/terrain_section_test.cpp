// LODTERRAIN lines of the script: the terrain, its scene and object, the three maps from the
// terrain recipes in the shared generator's draw order, and script values outside the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "image/material.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"
#include "image/texture_recipes.h"
#include "scene/scene_sections.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_maps.h"
#include "mesh/terrain_table.h"
#include "mesh/scene_fixtures.h"
#include "scene_gl_fixture.h"

namespace glozmu {
namespace {

class TerrainSection : public testing::SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mesh::MeshFile rocks;
    for (const char* name : {"Rock", "Tree", "Bush"}) rocks.objects.push_back(testing::Cube24(name));
    dir.Write("rocks.3ds", mesh::Write3ds(rocks));
    const std::vector<uint8_t> flat = TextureProgramBytes(TextureProgram{});
    dir.Write("flat.tex", std::string(flat.begin(), flat.end()));
  }
};

bool AllZero(const std::vector<uint8_t>& map) {
  return std::all_of(map.begin(), map.end(), [](uint8_t b) { return b == 0; });
}

TEST_F(TerrainSection, GeneratedTerrainWithDecorationObjects) {
  Load(
      "[LODTERRAIN]\r\nPARAM = HILLS, 64, 32, 6, 0.5, 0.8, 0.3, 0.25, 3, 0.5, 10, 2, 10, 0, REPLACE, "
      "ROCKS.3DS\r\n[OBJS]\r\nCURRENTOBJ = HILLS\r\nSHADOW = 1\r\n");
  ASSERT_EQ(gTerrainTable.terrains.size(), 1u);
  const LodTerrain& t = gTerrainTable.terrains[0];
  EXPECT_EQ(t.name, "HILLS");
  EXPECT_EQ(t.gridWidth, 64);
  EXPECT_EQ(t.gridHeight, 32);
  EXPECT_EQ(t.lodQuality, 3);
  EXPECT_EQ(t.scale[1], 2.0f);
  ASSERT_EQ(SceneCount(), 1);
  const Scene& scene = gSceneTable.scenes[0];
  EXPECT_EQ(scene.name, "HILLS");
  EXPECT_EQ(t.sceneIndex, 0);
  ASSERT_EQ(scene.objectCount, 4);  // three decorations, then the terrain object
  EXPECT_EQ(t.objectIndex, 3);

  // The decorations stand still: one key per track, no mesh matrix.
  const SceneObject& rock = scene.objects[0];
  ASSERT_EQ(rock.positionTrack.count, 1);
  EXPECT_EQ(rock.scaleTrack.items[0].value.y, 1.0f);
  ASSERT_EQ(rock.rotationTrack.count, 1);
  EXPECT_EQ(rock.rotationTrack.items[0].rotation.w, 1.0f);

  const SceneObject& ground = scene.objects[3];
  EXPECT_EQ(ground.name, "HILLS");
  EXPECT_EQ(ground.textureEnvMode, kEnvReplace);
  EXPECT_EQ(ground.normals.size(), 7500u);
  EXPECT_EQ(ground.normals[7499].z, 1.0f);
  EXPECT_EQ(ground.faces.size(), 5000u);
  EXPECT_EQ(ground.castsShadow, 1);  // the OBJS section after it acts on the terrain's scene
  EXPECT_EQ(ground.boxCulling, 1);   // and the scene is finished at the end of the script
  ASSERT_EQ(gMaterials.entries.size(), 1u);
  const Material& m = gMaterials.entries[0];
  EXPECT_EQ(m.name, "HILLS");
  EXPECT_TRUE(m.transparent);  // alpha 0.5
  EXPECT_TRUE(glIsTexture(m.texture));
  EXPECT_EQ(ground.texture, int32_t(m.texture));
  EXPECT_EQ(ground.blended, 1);

  // The same draws in the same order give the same maps: heights, texture, then placement.
  gRandom.state = kStart;
  std::vector<uint8_t> heights(64 * 32), errors(64 * 32, 0), objects(64 * 32, 0);
  TerrainHeightRecipe(heights.data(), 64, 32, 6);
  TerrainTextureRecipe(64, 32, 0.5f, 0.8f, 0.3f, 0.25f, 0.5f);
  ComputeErrorMap(heights.data(), errors.data(), 64, 32);
  PlaceTerrainObjects(errors.data(), objects.data(), 64, 32, 1, 0, 3);
  EXPECT_EQ(t.heightMap, heights);
  EXPECT_EQ(t.errorMap, errors);
  EXPECT_EQ(t.objectMap, objects);
  EXPECT_FALSE(AllZero(t.objectMap));
  EXPECT_LE(*std::max_element(t.objectMap.begin(), t.objectMap.end()), 3);  // object 3 - 1 at most
}

// A decoration file whose keyframer holds a dummy: the dummy is an object of the scene, and the
// terrain object (texture, arrays) is the new last one, not the dummy.
TEST_F(TerrainSection, DecorationDummiesLeaveTheGroundItsOwnObject) {
  const struct {
    const char* what;
    bool dummy;
    int32_t objects;
  } cases[] = {{"meshes only", false, 3}, {"with a dummy", true, 4}};
  for (const auto& c : cases) {
    ResetSceneTable();
    ResetTerrainTable();
    mesh::MeshFile trees;
    for (const char* name : {"Tree", "Bush"}) trees.objects.push_back(testing::Cube24(name));
    if (c.dummy) trees.nodes = {{0xB002, "$$$DUMMY", 0xFFFF, "GROVE", {}, {}}};
    dir.Write("trees.3ds", mesh::Write3ds(trees));
    Load("[LODTERRAIN]\r\nPARAM = HILLS, 64, 64, 6, 0.5, 0.8, 0.3, 0.25, 3, 1, 10, 2, 10, 0, REPLACE, "
         "TREES.3DS\r\n");
    ASSERT_EQ(gTerrainTable.terrains.size(), 1u) << c.what;
    const LodTerrain& t = gTerrainTable.terrains[0];
    const Scene& scene = gSceneTable.scenes[0];
    ASSERT_EQ(scene.objectCount, c.objects) << c.what;
    ASSERT_EQ(scene.objects.size(), size_t(c.objects)) << c.what;
    EXPECT_EQ(t.objectIndex, c.objects - 1) << c.what;
    const SceneObject& ground = scene.objects[size_t(t.objectIndex)];
    EXPECT_EQ(ground.name, "HILLS") << c.what;
    EXPECT_EQ(ground.isDummy, 0) << c.what;
    EXPECT_EQ(ground.vertices.size(), 7500u) << c.what;
    EXPECT_NE(ground.texture, 0) << c.what;
    if (c.dummy) {
      EXPECT_EQ(scene.objects[2].isDummy, 1);
      EXPECT_EQ(scene.objects[2].texture, 0);
      EXPECT_TRUE(scene.objects[2].vertices.empty());
    }
  }
}

TEST_F(TerrainSection, FlatGroundAndLargeShiftsPlaceNothing) {
  AddMaterial({"GRASS", true, 5});
  AddMaterial({"SAND", false, 6});
  Load(
      "[LODTERRAIN]\r\nPARAM = FLAT, 32, 32, FLAT.TEX, 1, 1, 1, 0, 2, GRASS, 1, 1, 1, 0, ROCKS.3DS\r\n"
      "[LODTERRAIN]\r\nPARAM = STEEP, 32, 32, 6, 1, 1, 1, 0, 2, MISSING, 1, 1, 1, 8, ROCKS.3DS\r\n"
      "PARAM = STEEPER, 32, 32, 6, 1, 1, 1, 0, 2, MISSING, 1, 1, 1, 40, ROCKS.3DS\r\n"
      "PARAM = BARE, 32, 32, 6, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0\r\n");
  ASSERT_EQ(gTerrainTable.terrains.size(), 4u);
  const LodTerrain& flat = gTerrainTable.terrains[0];
  EXPECT_TRUE(AllZero(flat.heightMap));
  EXPECT_TRUE(AllZero(flat.errorMap));
  EXPECT_TRUE(AllZero(flat.objectMap));
  const SceneObject& flatGround = gSceneTable.scenes[0].objects[3];
  EXPECT_EQ(flatGround.texture, 5);  // the material of that name, with its transparency
  EXPECT_EQ(flatGround.blended, 1);
  EXPECT_EQ(flatGround.textureEnvMode, kEnvModulate);  // a file name is no mode word

  for (size_t i : {size_t(1), size_t(2)}) {
    const LodTerrain& steep = gTerrainTable.terrains[i];
    EXPECT_FALSE(AllZero(steep.errorMap)) << i;
    EXPECT_TRUE(AllZero(steep.objectMap)) << i;  // shift 8 and 40 (8 mod 32)
    const SceneObject& ground = gSceneTable.scenes[i].objects[3];
    EXPECT_EQ(ground.texture, 6) << i;  // no such material: the last one
    EXPECT_EQ(ground.blended, 0) << i;
  }
  const LodTerrain& bare = gTerrainTable.terrains[3];
  EXPECT_FALSE(AllZero(bare.errorMap));
  EXPECT_TRUE(AllZero(bare.objectMap));  // no 3DS file: nothing to place
  EXPECT_EQ(gSceneTable.scenes[3].objectCount, 1);
  EXPECT_FALSE(gMaterials.entries.back().transparent);  // alpha 1
  EXPECT_EQ(gMaterials.entries.back().name, "BARE");
}

TEST_F(TerrainSection, GridSidesOutsideThePowersOfTwoAreClampedAndShortLinesIgnored) {
  ::testing::internal::CaptureStderr();
  Load(
      "[LODTERRAIN]\r\nPARAM = ODD, 100, -3, 6, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0, ROCKS.3DS\r\n"
      "PARAM = BIG, 1048576, 2, 6, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0\r\n"
      "PARAM = SHORT, 64, 64, 6, 1, 1, 1, 0, 2, 1, 1, 1, 1\r\n");
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(gTerrainTable.terrains.size(), 2u);
  const LodTerrain& odd = gTerrainTable.terrains[0];
  EXPECT_EQ(odd.gridWidth, 64);
  EXPECT_EQ(odd.gridHeight, 2);
  EXPECT_EQ(odd.heightMap.size(), 128u);
  EXPECT_EQ(odd.objectMap.size(), 128u);
  EXPECT_EQ(gTerrainTable.terrains[1].gridWidth, kLargestLayerSide);
  EXPECT_EQ(gTerrainTable.terrains[1].heightMap.size(), size_t(kLargestLayerSide) * 2);
  EXPECT_NE(warnings.find("line 2: terrain width 100 is not a power of two"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("line 2: terrain height -3 is not a power of two from 2 to 4096; using 2"),
            std::string::npos);
  EXPECT_NE(warnings.find("line 3: terrain width 1048576"), std::string::npos);
  EXPECT_EQ(SceneCount(), 2);
}

}  // namespace
}  // namespace glozmu
