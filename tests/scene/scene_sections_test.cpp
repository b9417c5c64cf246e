/*
 * Runs short scripts through the section loader and checks what they leave in the global scene
 * table. Each test writes 3DS files of cubes or lights into the test directory, loads a script
 * that names them and reads the resulting scenes back. The fixture first empties the scene,
 * terrain and material tables and the random state, because they are global and the tests expect
 * their first scene at index 0. Besides normal settings, the tests cover values that are cut to a
 * limit and an error that carries its script line.
 */
#include "scene/scene_sections.h"

#include <gtest/gtest.h>

#include "core/numbers.h"
#include "core/random.h"
#include "image/material.h"
#include "mesh/flex_strips.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "mesh/scene_fixtures.h"
#include "support/data_dir.h"

namespace glozmu {
namespace {

class SceneSections : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ResetSceneTable();
    ResetTerrainTable();
    ResetMaterials();
    ResetRandom();
  }
  void WriteMesh(const std::string& name, const mesh::MeshFile& file) {
    dir.Write(name, mesh::Write3ds(file));
  }
  // The file is written with a forward slash and loaded with a backslash, so the loader has to
  // accept DOS-style paths.
  void Load(const std::string& script) {
    dir.Write("scr/script_quince.ini", script);
    LoadScenes("scr\\script_quince.ini");
  }
};

mesh::MeshFile Boxes(std::initializer_list<const char*> names) {
  mesh::MeshFile file;
  for (const char* name : names) file.objects.push_back(testing::Cube24(name));
  return file;
}

TEST_F(SceneSections, ObjectSettingsApplyToMatchingNamesAndScenesFinishAtTheNextScene) {
  WriteMesh("a.3ds", Boxes({"BigBox", "Ball", "box2"}));
  WriteMesh("b.3ds", Boxes({"Box"}));
  Load(
      "[3DS]\r\nSCENENAME = A.3DS\r\n[OBJS]\r\nCURRENTOBJ = BOX\r\nSHADOW = 1\r\n"
      "SURFACE = 1,2,3,4,5,6,7,8,9,0.5\r\n[3DS]\r\nSCENENAME = B.3DS\r\n");
  ASSERT_EQ(SceneCount(), 2);
  const Scene& a = gSceneTable.scenes[0];
  EXPECT_EQ(a.name, "A.3DS");
  EXPECT_EQ(a.objects[0].castsShadow, 1);
  // The 12 sides of the cube plus one diagonal on each of its 6 faces. Ball below, which got no
  // SHADOW, has no edges built.
  EXPECT_EQ(a.objects[0].edgeCount, 18);  // closed cube: 18 shared edges
  EXPECT_EQ(a.objects[1].castsShadow, 0);
  EXPECT_EQ(a.objects[1].edgeCount, 0);
  // The tenth SURFACE value is the shininess. BOX is found inside both BigBox and box2 whatever
  // the case, but not in Ball.
  EXPECT_EQ(a.objects[2].surfaceShininess, 0.5f);  // lower-case name in the file still matches
  for (const SceneObject& o : a.objects) EXPECT_EQ(o.boxCulling, 1);
  EXPECT_EQ(gSceneTable.scenes[1].objects[0].boxCulling, 1);  // finished at the end of the script
}

TEST_F(SceneSections, LightsPulsateAmbientAndParticleSystems) {
  mesh::MeshFile file;
  for (const char* name : {"Lamp1", "Lamp2", "Torch", "Lamp3"}) {
    mesh::MeshLight light;
    light.name = name;
    light.color = std::array<float, 3>{0.5f, 0.25f, 0.125f};
    file.lights.push_back(light);
  }
  WriteMesh("l.3ds", file);
  AddMaterial({"SPARK", false, 7});
  Load(
      "[3DS]\r\nSCENENAME = L.3DS\r\nAMBIENT\r\n"
      "PARSYS = LAMP1,SPARK,?,0.5,?,0,0,0,0,0,0,0,0,0,4,10,0,1,0,0,1,0\r\n"
      "PARSYS = TORCH,NONE,1,1,1,0,0,0,0,0,0,0,0,0,2,10,0,1,0,0,0,1\r\n"
      "PARSYS = NOBODY,SPARK,0.1,0.1,0.1,0,0,0,0,0,0,0,0,0,1,1,0,1,0,0,0,1\r\n"
      "[3DS]\r\nSCENENAME = L.3DS\r\nAMBIENT = 0,0,0\r\n"
      "[LIGHTS]\r\nCURRENTLIGHT = LAMP\r\nPULSATE = 2, 0.5, 0.3\r\nSIZE = 3\r\n");
  const Scene& first = gSceneTable.scenes[0];
  // The scene with a bare AMBIENT comes out unlit; the second one, with three values, is lit even
  // though they are all zero.
  EXPECT_EQ(first.lightingEnabled, 0);
  ASSERT_EQ(first.particleSystemCount, 3);
  const ParticleSystem& lamp = first.particleSystems[0];
  // The name is spelled as in the mesh file, not as in the script. NOBODY, which matches no light,
  // still makes a system and keeps the script's spelling.
  EXPECT_EQ(lamp.name, "Lamp1");
  EXPECT_EQ(lamp.colorSettings[0], 0.5f);  // the light's red for `?`
  EXPECT_EQ(lamp.colorSettings[2], 0.125f);
  EXPECT_EQ(lamp.texture, 7);
  EXPECT_EQ(lamp.hasBounds, 1);
  EXPECT_EQ(lamp.invertGrowth, 0);
  EXPECT_EQ(first.particleSystems[1].texture, 7);  // no material of that name: the last one
  EXPECT_EQ(first.particleSystems[2].name, "NOBODY");

  const Scene& second = gSceneTable.scenes[1];
  EXPECT_EQ(second.lightingEnabled, 1);
  // Each light that matches LAMP gets the next multiple of 0.5. Torch is skipped without using up
  // a step, so Lamp3 has 3 * 0.5 = 1.5 and not 2.
  const float phases[] = {0.5f, 1.0f, 0.0f, 1.5f};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(second.lights[i].pulsePhase, phases[i]) << i;
  EXPECT_EQ(second.lights[2].flareSize, 1.0f);
  EXPECT_EQ(second.lights[3].flareSize, 3.0f);
}

TEST_F(SceneSections, MorphCollapsesObjectsIntoTargetsOfTheFirst) {
  WriteMesh("one.3ds", Boxes({"A"}));
  WriteMesh("three.3ds", Boxes({"A", "B", "C"}));
  Load(
      "[3DS]\r\nSCENENAME = ONE.3DS\r\nMORPH = 5\r\n[3DS]\r\nSCENENAME = THREE.3DS\r\nMORPH = 5, 2, 2, "
      "2\r\n");
  const Scene& one = gSceneTable.scenes[0];
  EXPECT_EQ(one.objectCount, 1);
  // A lone object has no others to take as targets, so the line's 5 is not stored either.
  EXPECT_EQ(one.objects[0].vertexFrameCount, 0);
  EXPECT_EQ(one.objects[0].morphParameter, 0);
  const Scene& three = gSceneTable.scenes[1];
  ASSERT_EQ(three.objectCount, 1);
  const SceneObject& target = three.objects[0];
  EXPECT_EQ(target.morphParameter, 5);
  // One frame for each of the three objects, the first one's own shape included.
  EXPECT_EQ(target.vertexFrameCount, 3);
  EXPECT_EQ(target.vertexFrames[2][0].x, -2.0f);
  EXPECT_EQ(target.boundingBox[7].x, 2.0f);
}

TEST_F(SceneSections, TooManyValuesAndVertexFramesAreCut) {
  WriteMesh("a.3ds", Boxes({"A"}));
  std::string wide = "SURFACE = 1,1,1,1,1,1,1,1,1,0.25";
  // Forty values too many: the shininess must still be the tenth value, 0.25, and not one of the
  // nines.
  for (int i = 0; i < 40; ++i) wide += ",9";
  Load("[3DS]\r\nSCENENAME = A.3DS\r\n[OBJS]\r\nCURRENTOBJ = A\r\n" + wide +
       "\r\nVERTEXFX = 40\r\nVERTEXFX = 40\r\n");
  const SceneObject& o = gSceneTable.scenes[0].objects[0];
  EXPECT_EQ(o.surfaceShininess, 0.25f);
  // The two VERTEXFX lines add up to 80 frames, so the limit has to hold for the total and not
  // just for one line.
  EXPECT_EQ(o.vertexFrameCount, kMaxVertexFrames);
  EXPECT_EQ(o.normalFrames[49].size(), 24u);
}

// FLEX segments: odd counts from 3 up as given (301 stays 301, 302 becomes 303, 1 becomes 3); only
// a count whose strips would not fit in memory is cut, with a warning naming the line.
TEST_F(SceneSections, FlexSegmentsAreCutOnlyWhereMemoryRunsOut) {
  // When warned is true, built is not used: the expected count is then MaxFlexSegments(12).
  const struct {
    const char* segments;
    int32_t built;
    bool warned;
  } cases[] = {{"301", 301, false}, {"302", 303, false}, {"1", 3, false}, {"100000000", 0, true}};
  for (const auto& c : cases) {
    // Every pass reads scene 0, so the scene of the pass before has to go.
    ResetSceneTable();
    WriteMesh("a.3ds", Boxes({"A"}));
    ::testing::internal::CaptureStderr();
    // The cut count is not built here (a later one-word FLEX switches the strips off): it is big.
    Load(std::string("[3DS]\r\nSCENENAME = A.3DS\r\n[OBJS]\r\nCURRENTOBJ = A\r\nFLEX = 1,0,0,1,0,0,0,0,0,0,") +
         c.segments + (c.warned ? "\r\nFLEX = BBOX\r\n" : "\r\n"));
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    const SceneObject& o = gSceneTable.scenes[0].objects[0];
    const int32_t most = MaxFlexSegments(12);
    EXPECT_EQ(o.flexState.segments, c.warned ? most : c.built) << c.segments;
    // The strips take 18 vertices a segment: 1 becomes 3 segments and 54 vertices, 302 becomes 303
    // and 5454. With the strips switched off the cube keeps its own 24, though the cut segment
    // count stays stored.
    EXPECT_EQ(o.vertexCount, c.warned ? 24 : 18 * c.built) << c.segments;
    EXPECT_EQ(warnings.find("line 5: FLEX with 100000000 segments") != std::string::npos, c.warned)
        << warnings;
  }
  EXPECT_GE(MaxFlexSegments(12), 100001);  // far beyond any sensible production
}

TEST_F(SceneSections, BadNumbersNameTheScriptLine) {
  WriteMesh("a.3ds", Boxes({"A"}));
  // Caught by hand, because the test needs the exception's line and text and not only its type.
  try {
    Load("[3DS]\r\n\r\nSCENENAME = A.3DS\r\nFOG = 1,1,1,X,1,1\r\n");
    FAIL() << "no conversion error";
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.line, 4);
    EXPECT_STREQ(e.what(), "\"X\" is an invalid float");
  }
}

}  // namespace
}  // namespace glozmu
