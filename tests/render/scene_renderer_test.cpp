/*
 * Renders small scenes of cubes through RenderScene and judges the outcome by window pixels, the
 * objects counted as drawn and the GL state left behind. A test fills in a Scene, renders it, then
 * probes points that Project, or WindowX and WindowY under the orthographic view, turn into window
 * coordinates. The window and the draw counter outlive a single render, so loops that probe pixels
 * clear the buffers before drawing, and checks of the counter reset it first.
 */
#include "render/scene_renderer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>

#include "render/render_fixture.h"
#include "render/scene_view.h"

namespace glozmu {
namespace {

using testing::ColourNear;
using testing::PixelAt;

class RenderSceneTest : public testing::RenderTest {};

// The step is measured in box widths: with a box 2 wide, a step of 1.5 puts the neighbours 1.5 x 2
// = 3 units from the middle one. A range of 1 along x gives one copy on either side, three draws
// in all.
TEST_F(RenderSceneTest, CopiesLandWholeBoxWidthsApart) {
  const struct {
    float range, step;
    int drawn;
    std::vector<float> xs;  // centres of the copies (box width 2)
  } cases[] = {
      {1, 1, 3, {-2, 0, 2}}, {1, 1.5f, 3, {-3, 0, 3}}, {0.4f, 1, 1, {0}},  // no extra copies below a half
  };
  for (const auto& c : cases) {
    // Without the clear, the first case's copy at x = 2, which covers 1 to 3, would still be white
    // at 1.5, where the second case looks for its gap.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene scene = testing::CubeScene({{"CUBE", {0, 0, -14}}});
    SceneObject& cube = scene.objects[0];
    cube.texture = int32_t(Solid(255, 255, 255));
    cube.textureEnvMode = kEnvReplace;
    cube.copyRange[0] = c.range;
    cube.copyStep[0] = cube.copyStep[1] = cube.copyStep[2] = c.step;
    cube.copyTextureScale = 1;
    ResetDrawCounters();
    RenderScene(scene, 0, 0);
    EXPECT_EQ(gDrawCounters.objectCounter, c.drawn) << c.range;
    for (float x : c.xs) {
      double wx = 0, wy = 0;
      // The boxes are centred at z = -14 and reach 1 unit either way, so -13 is the face turned to
      // the viewer.
      testing::Project(Vec3{x, 0, -13}, wx, wy);
      EXPECT_TRUE(ColourNear(PixelAt(int(wx), int(wy)), 255, 255, 255)) << c.range << " copy at " << x;
    }
    // Copies farther apart than a box leave a gap halfway.
    double gap = 0, wy = 0;
    // Centres lie 2 x step apart, so halfway is x = step. At step 1.5 the middle box ends at 1 and
    // the next begins at 2, leaving 1.5 empty; at step 1 they touch there, hence the condition
    // below.
    testing::Project(Vec3{c.step, 0, -13}, gap, wy);
    if (c.step > 1) {
      EXPECT_TRUE(ColourNear(PixelAt(int(gap), int(wy)), 0, 0, 0)) << c.range;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

// An amplitude of 2 drives a colour of 0.5 past both ends of the range, so frames 1 and 3 must
// come out at the limits 1 and 0, while frame 2, where the sine is 0, gives the plain 0.5.
TEST_F(RenderSceneTest, PulsatingLightsStayBetweenBlackAndWhite) {
  Scene scene = testing::CubeScene({});
  scene.lights.resize(1);
  scene.lightCount = 1;
  scene.lightingEnabled = 1;
  SceneLight& light = scene.lights[0];
  light.color[0] = light.color[1] = light.color[2] = 0.5f;
  light.pulseAmplitude = 2;
  light.pulseFrequency = 0.5f;
  // sin(pi * frame * 0.5): 1 at frame 1, -1 at frame 3, 0 at frame 2.
  const struct {
    int32_t frame;
    float want;
  } cases[] = {{1, 1}, {3, 0}, {2, 0.5f}};
  for (const auto& c : cases) {
    RenderScene(scene, c.frame, c.frame);
    float diffuse[4] = {};
    // GL keeps light colours unclamped, so reading back exactly 1 or 0 shows that the value was
    // limited before it was handed to GL.
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_NEAR(diffuse[0], c.want, 1e-6) << c.frame;
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  }
  // Without pulsation the diffuse colour is the light's own.
  light.pulseAmplitude = 0;
  // Frame 1 is the sine's peak: pulsation still at work would give 1 here instead of 0.5.
  RenderScene(scene, 1, 0);
  float diffuse[4] = {};
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_EQ(diffuse[1], 0.5f);
}

TEST_F(RenderSceneTest, ReplacedTexturesShowUnlitAndLitOnesFollowTheLight) {
  // A black light: lit objects come out black, replacing ones keep their texture.
  Scene scene = testing::CubeScene({{"LIT", {-2, 0, -12}}, {"FLAT", {2, 0, -12}}});
  scene.lights.resize(1);
  scene.lightCount = 1;
  scene.lightingEnabled = 1;
  for (SceneObject& o : scene.objects) {
    o.texture = int32_t(Solid(0, 0, 255));
    // With no specular colour, a highlight cannot lift the lit cube off black.
    o.surfaceSpecular[0] = o.surfaceSpecular[1] = o.surfaceSpecular[2] = 0;
  }
  // Replacing takes the texel and drops the lit colour, so this cube stays blue under the black
  // light.
  scene.objects[1].textureEnvMode = kEnvReplace;
  RenderScene(scene, 0, 0);
  double lx = 0, ly = 0, fx = 0, fy = 0;
  testing::Project(Vec3{-2, 0, -11}, lx, ly);
  testing::Project(Vec3{2, 0, -11}, fx, fy);
  EXPECT_TRUE(ColourNear(PixelAt(int(lx), int(ly)), 0, 0, 0));
  EXPECT_TRUE(ColourNear(PixelAt(int(fx), int(fy)), 0, 0, 255));
}

TEST_F(RenderSceneTest, AdditiveObjectsAreNeverFogged) {
  // Fog that reaches full strength before the objects: fogged objects take the fog's red.
  const struct {
    int32_t source, dest;
    int r, g, b;
  } cases[] = {{kBlendOne, kBlendOne, 255, 255, 255}, {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 255, 0, 0}};
  // Both cases draw the same white cube and differ just in the blend factors. Fog on the additive
  // one would add red to the black background and give 255, 0, 0, so white proves it was left out.
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene scene = testing::CubeScene({{"GLASS", {0, 0, -10}}});
    scene.fogEnabled = 1;
    scene.fogColor[0] = 1;
    scene.fogStart = 0;
    scene.fogEnd = 1;
    SceneObject& glass = scene.objects[0];
    glass.texture = int32_t(Solid(255, 255, 255));
    glass.textureEnvMode = kEnvReplace;
    glass.blended = 1;
    glass.blendSource = c.source;
    glass.blendDest = c.dest;
    RenderScene(scene, 0, 0);
    EXPECT_TRUE(ColourNear(PixelAt(128, 128), c.r, c.g, c.b)) << c.source;
    EXPECT_FALSE(glIsEnabled(GL_FOG));
  }
}

// A cube one unit along x from a dummy turned half a turn about z, itself under a dummy moving from
// (-2, 0, 2) to (2, 0, 2): the cube is drawn where the whole chain puts it, neither where its own
// key alone nor where the chain without the turn would.
TEST_F(RenderSceneTest, MeshUnderDummiesFollowsTheirKeys) {
  const float half = float(3.14159265358979);
  mesh::MeshFile file;
  file.objects.push_back(testing::Cube24("CUBE"));
  // The third value of a node is its parent's index, 0xFFFF for none. The half turn takes the
  // cube's (1, 0, 0) to (-1, 0, 0); adding MOVER's key gives (-3, 0, 2) at frame 0 and (1, 0, 2)
  // at frame 10.
  file.nodes = {{0xB002, "$$$DUMMY", 0xFFFF, "MOVER", {}, {{0xB020, {{0, {}, {-2, 0, 2}}, {10, {}, {2, 0, 2}}}}}},
                {0xB002, "$$$DUMMY", 0, "TURNER", {}, {{0xB021, {{0, {}, {half, 0, 0, 1}}}}}},
                {0xB002, "CUBE", 1, "", {}, {{0xB020, {{0, {}, {1, 0, 0}}}}}}};
  const struct {
    int32_t frame;
    float litX, litZ;               // the cube's centre through the chain
    std::vector<Vec3> darkPoints;   // (x, 0, z): without the turn, and as a root
  } cases[] = {
      {0, -3, 2, {{-1, 0, 2}, {1, 0, 0}}},
      {10, 1, 2, {{3, 0, 2}, {1, 0, -0.5f}}},
  };
  for (const auto& c : cases) {
    Scene scene = testing::ReadScene(mesh::Write3ds(file));
    // The two dummies count as objects as well, after the cube at index 0, yet the draw counter
    // below must show one.
    ASSERT_EQ(scene.objectCount, 3);
    SceneObject& cube = scene.objects[0];
    cube.texture = int32_t(Solid(255, 255, 255));
    cube.textureEnvMode = kEnvReplace;
    scene.lightingEnabled = 0;
    // WindowX and WindowY hold for this orthographic view: (-3, 2) lands at column 128 - 96 = 32
    // and row 128 + 64 = 192.
    testing::AddViewCamera(scene);
    testing::SetViewMatrices();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResetDrawCounters();
    RenderScene(scene, c.frame, c.frame);
    EXPECT_EQ(gDrawCounters.objectCounter, 1) << c.frame;
    EXPECT_TRUE(ColourNear(PixelAt(testing::WindowX(c.litX), testing::WindowY(c.litZ)), 255, 255, 255))
        << "frame " << c.frame;
    for (const Vec3& p : c.darkPoints)
      EXPECT_TRUE(ColourNear(PixelAt(testing::WindowX(p.x), testing::WindowY(p.z)), 0, 0, 0))
          << "frame " << c.frame << " at " << p.x << "," << p.z;
  }
}

TEST_F(RenderSceneTest, DummiesAreNeverDrawnAndTheStateIsPutBack) {
  Scene scene = testing::CubeScene({{"BOX", {0, 0, -10}}, {"NODE", {0, 0, -10}}});
  scene.objects[1].isDummy = 1;
  scene.objects[1].blended = 0;
  Scene blendedDummy = scene;
  blendedDummy.objects[1].blended = 1;
  // These values differ from GL's defaults (blending off, factors one and zero, white), so a
  // renderer that merely reset the state would fail the checks below.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  glMatrixMode(GL_TEXTURE);
  for (Scene* s : {&scene, &blendedDummy}) {
    ResetDrawCounters();
    RenderScene(*s, 5, 4);
    EXPECT_EQ(gDrawCounters.objectCounter, 1);
  }
  // Read after both renders, so the second one has started from the state the first left.
  GLint mode = 0, source = 0, dest = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &dest);
  float colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // The matrix mode is not put back to GL_TEXTURE: a render ends in modelview mode whatever was
  // set before.
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(dest, GL_ONE);
  EXPECT_EQ(colour[1], 0.5f);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glDisable(GL_BLEND);
}

}  // namespace
}  // namespace glozmu
