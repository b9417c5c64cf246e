// The "SCENE3D" clips played through the executor on scenes in the scene table.
#include "timeline/scene_clips.h"

#include <gtest/gtest.h>

#include "render/render_fixture.h"
#include "mesh/particle_setup.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "support/project_builders.h"
#include "timeline/executor.h"

namespace glozmu {
namespace {

using testing::MakeClip;
using testing::MakeProject;
using testing::MakeTrack;
using testing::Number;
using testing::Text;

// Fills the global scene and terrain tables for each test and plays clips through the executor.
// The tests then look at the scenes or the draw counters instead of at pixels.
class SceneClipsTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // CITY1, CITY2, TOWN and a terrain's scene CITYTERRAIN, each with one cube in view.
    for (const char* name : {"CITY1", "CITY2", "TOWN", "CITYTERRAIN"}) {
      // "Tower" is in mixed case on purpose: the clips below ask for it in upper case.
      Scene scene = testing::CubeScene({{"box", {0, 0, -10}}, {"Tower", {0, 0, -10}}});
      scene.name = name;
      // In upper case the cameras are CAMERA01, CAM and CAM2. "CAM" occurs in all three but equals
      // just the second, which tells equality from a substring match.
      scene.cameras.resize(3);
      scene.cameras[0].name = "Camera01";
      // Looking along +y (z is up) at the cubes.
      scene.cameras[0].position = Vec3{0, -20, -10};
      scene.cameras[0].target = Vec3{0, 0, -10};
      scene.cameras[1].name = "cam";
      scene.cameras[2].name = "Cam2";
      // The counts are fields of their own and have to be kept in step with the vectors.
      scene.cameraCount = 3;
      scene.lights.resize(2);
      scene.lights[0].name = "Omni01";
      scene.lights[1].name = "Spot";
      scene.lightCount = 2;
      gSceneTable.scenes.push_back(scene);
    }
    LodTerrain terrain;
    // The fourth scene pushed, CITYTERRAIN. The index is right only if the scene table was empty
    // after the base SetUp.
    terrain.sceneIndex = 3;
    gTerrainTable.terrains.push_back(terrain);
  }
  // One track of these clips at frame `frame` (previous frame one less).
  void Play(std::vector<Clip> clips, int32_t frame = 10) {
    // Name texts carry over within one executor call, so clips meant to share a name have to go
    // into the same Play.
    SequencerProject project = MakeProject({MakeTrack(0, 0, 100, std::move(clips))});
    TimelineExecutor(project, frame, frame - 1, false, 0, 63);
  }
  // Takes the index in SetUp order, not a name: 0 is CITY1, 1 is CITY2, 2 is TOWN and 3 is
  // CITYTERRAIN. The reference is valid until the scene table grows.
  Scene& Named(size_t i) { return gSceneTable.scenes[i]; }
};

TEST_F(SceneClipsTest, RenderDrawsEveryMatchingSceneButTerrainScenes) {
  // "CITY" is also part of CITYTERRAIN; drawing that scene too would give a count of 6.
  Play({MakeClip("SCENE3D", "RENDER", {Text("NAME", "CITY")})});
  EXPECT_EQ(gDrawCounters.objectCounter, 4);  // two cubes in each of CITY1 and CITY2
  ResetDrawCounters();
  // Each NAME renders with its own text, which does not become the clip's name text: the fog
  // after it still goes to TOWN.
  Play({MakeClip("SCENE3D", "OBJ", {Text("NAME", "TOWN"), Text("ONAME", "BOX")}),
        MakeClip("SCENE3D", "RENDER", {Text("NAME", "CITY1"), Text("NAME", "TOWN")}),
        MakeClip("SCENE3D", "FOG", {Number("ENABLE", 1), Number("START", 2), Number("END", 9)})});
  // Two cubes of CITY1 and two of TOWN: both NAME parameters of the one RENDER clip were used.
  EXPECT_EQ(gDrawCounters.objectCounter, 4);
  EXPECT_TRUE(Named(2).fogEnabled);
  EXPECT_EQ(Named(2).fogEnd, 9);
  EXPECT_FALSE(Named(0).fogEnabled);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneClipsTest, CamerasNeedEqualityAndOthersASubstringOfTheUpperCasedName) {
  Play({MakeClip("SCENE3D", "CAM", {Text("NAME", "TOWN"), Text("CNAME", "CAM"), Number("ZSCALE", -1)})});
  // Index 1 is "cam", the exact match. The first camera also contains the text but is passed over.
  EXPECT_EQ(Named(2).activeCamera, 1);
  EXPECT_EQ(Named(2).cameras[1].zScale, -1);
  EXPECT_EQ(Named(0).activeCamera, 0);
  Play({MakeClip("SCENE3D", "CAM", {Text("NAME", "TOWN"), Text("CNAME", "CAMERA"), Number("ZSCALE", 2)})});
  EXPECT_EQ(Named(2).activeCamera, 1) << "a prefix selects nothing";
  // LNAME by substring; OBJCOPY without ONAME takes the second name carried over from OBJ.
  Play({MakeClip("SCENE3D", "LIGHT",
                 {Text("NAME", "CITY"), Text("LNAME", "OMNI"), Number("R", 0.25f), Number("SIZE", 3)}),
        MakeClip("SCENE3D", "OBJ", {Text("NAME", "CITY2"), Text("ONAME", "TOW")}),
        MakeClip("SCENE3D", "OBJCOPY", {Number("X", 1), Number("XOFF", 0.5f), Number("TEXSCALE", 2)})});
  // The light clip changes both CITY scenes, while TOWN, whose light has the same name, keeps its
  // colour.
  EXPECT_EQ(Named(0).lights[0].color[0], 0.25f);
  EXPECT_EQ(Named(1).lights[0].flareSize, 3);
  EXPECT_EQ(Named(1).lights[1].flareSize, 1);
  EXPECT_EQ(Named(2).lights[0].color[0], 0);
  EXPECT_EQ(Named(1).objects[1].copyRange[0], 1);
  // The step is the offset plus one: XOFF 0.5 gives 1.5, and with no YOFF the step along y is 1.
  EXPECT_EQ(Named(1).objects[1].copyStep[0], 1.5f);
  EXPECT_EQ(Named(1).objects[1].copyStep[1], 1);
  EXPECT_EQ(Named(1).objects[1].copyTextureScale, 2);
  // Neither the box in the same scene nor the tower in CITY1 may change, so both carried names,
  // CITY2 and TOW, were applied.
  EXPECT_EQ(Named(1).objects[0].copyRange[0], 0);
  EXPECT_EQ(Named(0).objects[1].copyRange[0], 0);
}

TEST_F(SceneClipsTest, ParticleSystemsChangeGrowAndShrink) {
  ParticleSystem system;
  system.name = "Sparks";
  ParticleSettings settings;
  settings.particleCount = 4;
  settings.lifetime = 50;
  CreateParticleSystem(system, settings);
  // Set so that growing the system also has a bounding box to deal with, which is checked further
  // down.
  system.hasBounds = 1;
  Named(2).particleSystems.push_back(system);
  Named(2).particleSystemCount = 1;
  // Taken after the push, since the vector holds a copy of the system. It stays valid because
  // nothing more is added to the vector.
  ParticleSystem& sparks = Named(2).particleSystems[0];
  // A copy, kept to show that growing and shrinking leave the existing particles in place.
  const Particle first = sparks.particles[0];
  const auto parsys = [&](float enable, float amount, float blend) {
    return MakeClip("SCENE3D", "PARSYS",
                    {Text("NAME", "TOWN"), Text("PNAME", "SPARK"), Number("ENABLE", enable),
                     Number("AMOUNT", amount), Number("LIFETIME", 20.4f), Number("R", -1), Number("G", 0.5f),
                     Number("XPOS", 3), Number("RPOS", 0.5f), Number("BLENDFUNC", blend)});
  };
  Play({parsys(0, 9, 2)});
  // With ENABLE 0 the clip just switches the system off; AMOUNT 9 and LIFETIME 20.4 in the same
  // clip are ignored.
  EXPECT_FALSE(sparks.enabled);
  EXPECT_EQ(sparks.particleCount, 4);
  EXPECT_EQ(sparks.lifetime, 50);
  Play({parsys(1, 9, 2)});
  EXPECT_TRUE(sparks.enabled);
  // The lifetime is a whole number of frames, so 20.4 becomes 20.
  EXPECT_EQ(sparks.lifetime, 20);
  EXPECT_EQ(sparks.blendSource, kBlendOne);
  EXPECT_EQ(sparks.blendDest, kBlendOne);
  // Fatal on failure, because the loop below indexes particles up to 8.
  ASSERT_EQ(sparks.particleCount, 9);
  ASSERT_EQ(sparks.particles.size(), 9u);
  EXPECT_EQ(sparks.particles[0].position.x, first.position.x);
  // The old particles 0 to 3 are left out. New ones lie within half of RPOS around XPOS, so from
  // 2.75 to 3.25; the lower limit is slightly loose to allow for rounding.
  for (size_t i = 4; i < 9; ++i) {
    EXPECT_GT(sparks.particles[i].position.x, 2.74f) << i;
    EXPECT_LE(sparks.particles[i].position.x, 3.25f) << i;
    EXPECT_LT(sparks.particles[i].color[0], 1.0f) << i;  // random from [0, 1), not scaled
    // A fixed G of 0.5 is stored as 0.7, unlike the red, which the value -1 makes random.
    EXPECT_EQ(sparks.particles[i].color[1], 0.7f) << i;
  }
  EXPECT_GT(sparks.bounds[7].x, 3.0f);
  // Going from 9 to 2 particles keeps the front of the list, so particle 0 is still the original
  // one.
  Play({parsys(1, 2, 7)});
  EXPECT_EQ(sparks.particleCount, 2);
  EXPECT_EQ(sparks.particles[0].position.x, first.position.x);
  EXPECT_EQ(sparks.blendSource, kBlendOne) << "an unknown blend choice keeps the factors";
}

// A move list's NAME2 is a second name too: a later object clip without ONAME acts on it.
TEST_F(SceneClipsTest, SecondNameOfAMoveListClipCarriesIntoObjectClips) {
  // What matters in the first clip is its NAME2. The second clip has no ONAME, so "TOWER" has to
  // come from there.
  Play({MakeClip("MOVELIST", "RENDER", {Text("NAME", "NOPLANE"), Text("NAME2", "TOWER")}),
        MakeClip("SCENE3D", "OBJCOPY", {Text("NAME", "CITY1"), Number("X", 2)})});
  EXPECT_EQ(Named(0).objects[1].copyRange[0], 2);
  EXPECT_EQ(Named(0).objects[0].copyRange[0], 0);
}

TEST_F(SceneClipsTest, DistortKeepsTheUndeformedMeshAndUndoes) {
  SceneObject& box = Named(2).objects[0];
  // A copy made before the first clip, since the clips change the vertices of the scene in place.
  const std::vector<Vec3> original = box.vertices;
  const auto distort = [](float style) {
    return MakeClip(
        "SCENE3D", "OBJDISTORT",
        {Text("NAME", "TOWN"), Text("ONAME", "BOX"), Number("STYLE", style), Number("AX", 0.05f),
         Number("AY", 0.02f), Number("AZ", 0.03f), Number("SX", 1), Number("SY", 1), Number("SZ", 1)});
  };
  // STYLE -1 undoes a distortion. Played on a mesh that was never distorted, it must leave the
  // vertices alone.
  Play({distort(-1)});
  EXPECT_EQ(box.vertexFrameCount, 1);
  EXPECT_EQ(box.vertices[5].x, original[5].x);
  for (float style : {0.0f, 1.0f, 2.0f}) {
    Play({distort(style)});
    // One moved vertex is enough, since a distortion may leave some of them where they are.
    bool moved = false;
    for (size_t v = 0; v < original.size(); ++v) moved = moved || box.vertices[v].x != original[v].x;
    EXPECT_TRUE(moved) << style;
    Play({distort(-1)});
    // Compared exactly: the undo has to bring back the kept mesh without rounding errors, or these
    // would add up from one style to the next.
    for (size_t v = 0; v < original.size(); ++v) EXPECT_EQ(box.vertices[v].y, original[v].y) << style;
  }
  // Repeated distortions must not pile up further vertex frames.
  EXPECT_EQ(box.vertexFrameCount, 1);
}

TEST_F(SceneClipsTest, FurWithOneLayerOnlyChangesLengthStrengthAndGravity) {
  SceneObject& tower = Named(2).objects[1];
  // Values that differ from those in the clip, so that a wrongly applied LAYERS or LAXITY shows.
  tower.furLayers = 8;
  tower.furParameters[2] = 30;
  Play({MakeClip("SCENE3D", "FUR",
                 {Text("NAME", "TOWN"), Text("ONAME", "TOWER"), Number("LAYERS", 1), Number("LENGTH", 0.5f),
                  Number("STRENGTH", 2), Number("XGRAV", 6), Number("LAXITY", 90)})});
  EXPECT_EQ(tower.furLayers, 8);
  EXPECT_EQ(tower.furParameters[0], 0.5f);
  EXPECT_EQ(tower.furParameters[1], 2);
  EXPECT_EQ(tower.furParameters[2], 30);
  // XGRAV 6 together with LENGTH 0.5 is stored as 3.
  EXPECT_EQ(tower.furGravity.x, 3);
  Play(
      {MakeClip("SCENE3D", "FUR",
                {Text("NAME", "TOWN"), Text("ONAME", "TOWER"), Number("LAYERS", 12), Number("LAXITY", 90)})});
  // With more than one layer, the layer count and the laxity are taken over as well.
  EXPECT_EQ(tower.furLayers, 12);
  EXPECT_EQ(tower.furParameters[2], 90);
}

TEST_F(SceneClipsTest, FurOnASoftBodyRefillsItsRingOfShapes) {
  SceneObject& tower = Named(2).objects[1];
  tower.flex = 1;
  tower.furLayers = 10;
  tower.furParameters[2] = 60;
  tower.furLayerIndex = 7;
  // One-vertex shapes are easy to tell from the tower's own: a slot that was not refilled or
  // emptied would still have size 1.
  for (size_t k = 0; k < 10; ++k) tower.vertexFrames[k] = {{1, 2, 3}};
  const auto fur = [&](float layers, float laxity) {
    Play({MakeClip(
        "SCENE3D", "FUR",
        {Text("NAME", "TOWN"), Text("ONAME", "TOWER"), Number("LAYERS", layers), Number("LAXITY", laxity)})});
  };
  // Six layers lagging 30 frames: a ring of three copies of the current shape, the old ten gone.
  fur(6, 30);
  EXPECT_EQ(tower.furLayers, 6);
  // The old index 7 would lie outside a ring of three, so it has to start again at 0.
  EXPECT_EQ(tower.furLayerIndex, 0);
  for (size_t k = 0; k < 10; ++k) {
    // The ring sizes match layers * laxity / 60: 10 * 60 / 60 = 10 before the clip and 6 * 30 / 60
    // = 3 after it. Slots 3 to 9 have to be emptied.
    EXPECT_EQ(tower.vertexFrames[k].size(), k < 3 ? tower.vertices.size() : 0) << k;
    if (k < 3) {
      EXPECT_EQ(tower.vertexFrames[k][4].x, tower.vertices[4].x);
    }
  }
  // At most fifty layers and fifty shapes, however long the lag.
  fur(80, 90);
  EXPECT_EQ(tower.furLayers, 50);
  // Slot 49 is the last of fifty, so its being filled shows that the ring reaches its full length.
  EXPECT_EQ(tower.vertexFrames[49].size(), tower.vertices.size());
}

}  // namespace
}  // namespace glozmu
