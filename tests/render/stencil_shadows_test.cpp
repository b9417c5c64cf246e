#include "render/stencil_shadows.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/render_fixture.h"
#include "render/scene_renderer.h"
#include "render/scene_view.h"
#include "mesh/object_preparation.h"

namespace glozmu {
namespace {

using testing::kGlHeight;
using testing::kGlWidth;
using testing::kPixelsPerUnit;

constexpr float kWallY = 3;

// The three ways of counting front and back faces, chosen by what the capability check finds.
const struct {
  const char* hidden;
  bool separate, twoSide;
} kStencilPaths[] = {
    {"", true, true},  // separate stencil is preferred
    {"GL_VERSION_2_0", false, true},
    {"GL_VERSION_2_0,GL_EXT_stencil_two_side", false, false},
};

class StencilShadows : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GE(bits, 8) << "the test context has no stencil buffer";
  }

  // A red cube of side 2 at the origin casting shadows onto a white wall facing the camera at
  // y = 3 that fills the view, under the render tests' orthographic view; unlit.
  Scene WallScene(const std::vector<Vec3>& lights) {
    Scene scene = testing::CubeScene({{"CUBE", {0, 0, 0}}});
    SceneObject& cube = scene.objects[0];
    cube.castsShadow = 1;
    cube.texture = int32_t(Solid(255, 0, 0));
    cube.textureEnvMode = kEnvReplace;
    BuildEdgeList(cube);
    SceneObject wall = NewMeshObject("WALL");
    wall.vertices = {{-5, kWallY, -5}, {5, kWallY, -5}, {5, kWallY, 5}, {-5, kWallY, 5}};
    wall.normals.assign(4, Vec3{0, -1, 0});
    wall.texCoords.assign(4, TexCoord{});
    wall.faces = {{0, 1, 2}, {0, 2, 3}};
    wall.faceFlags.assign(2, 0);
    wall.faceNormals.assign(2, Vec3{0, -1, 0});
    wall.vertexCount = 4;
    wall.faceCount = 2;
    wall.texture = int32_t(Solid(255, 255, 255));
    wall.textureEnvMode = kEnvReplace;
    scene.objects.push_back(wall);
    scene.objectCount = int32_t(scene.objects.size());
    scene.cameras.clear();
    testing::AddViewCamera(scene);
    testing::SetViewMatrices();
    for (const Vec3& at : lights) {
      SceneLight light;
      CreateKeyList(light.positionTrack, 1);
      AppendKey(light.positionTrack, 0, 0, at.x, at.y, at.z);
      light.flareSize = 0;  // no glow over the picture
      light.flareFade = 0;
      scene.lights.push_back(light);
    }
    scene.lightCount = int32_t(scene.lights.size());
    scene.shadows = 1;
    return scene;
  }

  static void Draw(Scene& scene) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    RenderScene(scene, 0, 0);
  }
};

// Whether the segment from the light to a wall point passes through the cube [-1, 1]^3 (slabs).
bool WallPointShadowed(const Vec3& light, double x, double z) {
  const double from[3] = {light.x, light.y, light.z}, to[3] = {x, kWallY, z};
  double enter = 0, leave = 1;
  for (int a = 0; a < 3; ++a) {
    const double d = to[a] - from[a];
    if (d == 0) {
      if (from[a] < -1 || from[a] > 1) return false;
      continue;
    }
    double t0 = (-1 - from[a]) / d, t1 = (1 - from[a]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter <= leave;
}

// Wall point under the pixel's centre, offset by (dx, dy) pixels.
double WorldX(int px, double dx) { return (px + 0.5 + dx - kGlWidth / 2) / kPixelsPerUnit; }
double WorldZ(int py, double dy) { return (py + 0.5 + dy - kGlHeight / 2) / kPixelsPerUnit; }

// How many of the lights shadow the wall under this pixel; -1 on the cube or within 1.5 pixels of
// a shadow's edge, where rasterisation may go either way.
int ShadowCount(const std::vector<Vec3>& lights, int px, int py) {
  if (std::abs(WorldX(px, 0)) <= 1 + 2 / kPixelsPerUnit && std::abs(WorldZ(py, 0)) <= 1 + 2 / kPixelsPerUnit)
    return -1;
  int count = 0;
  for (const Vec3& light : lights) {
    const bool centre = WallPointShadowed(light, WorldX(px, 0), WorldZ(py, 0));
    for (double dx : {-1.5, 1.5})
      for (double dy : {-1.5, 1.5})
        if (WallPointShadowed(light, WorldX(px, dx), WorldZ(py, dy)) != centre) return -1;
    count += centre;
  }
  return count;
}

// Compares the whole picture with the shadows the lights throw; `levels` are the wall's brightness
// for 0, 1 and 2 shadows. Returns how many pixels were checked.
int ExpectShadowedPixels(const std::vector<Vec3>& lights, const int levels[3], const std::string& label) {
  const std::vector<uint8_t> pixels = testing::ReadPixels(0, 0, kGlWidth, kGlHeight);
  int checked = 0, wrong = 0;
  for (int py = 0; py < kGlHeight; ++py)
    for (int px = 0; px < kGlWidth; ++px) {
      const int count = ShadowCount(lights, px, py);
      if (count < 0) continue;
      ++checked;
      const uint8_t* p = &pixels[size_t(4 * (py * kGlWidth + px))];
      const int want = levels[count];
      if (std::abs(p[0] - want) > 2 || std::abs(p[1] - want) > 2 || std::abs(p[2] - want) > 2) {
        if (++wrong <= 5)
          ADD_FAILURE() << label << ": pixel " << px << "," << py << " is " << int(p[0]) << " want " << want
                        << " (" << count << " shadows)";
      }
    }
  EXPECT_EQ(wrong, 0) << label;
  return checked;
}

// Screen boxes (window x and y from the centre, depth) against lights' screen positions.
TEST(ShadowCasterTests, LightsKeepTheirFlagsOnlyWhereTheVolumeCanBeCounted) {
  const struct {
    const char* what;
    bool offScreen;
    uint8_t boxCulling, lightOnScreen;
    float lo[3], hi[3];
    Vec3 light;
    uint8_t flag;
  } cases[] = {
      {"in view without box culling", false, 0, 1, {-10, -10, -0.1f}, {10, 10, 0.5f}, {5, 5, 0.9f}, 1},
      {"around the centre and through the near plane",
       false,
       1,
       1,
       {-10, -10, -0.1f},
       {10, 10, 0.5f},
       {50, 50, 0.9f},
       0},
      {"in view between the viewer and the light",
       false,
       1,
       1,
       {-10, -10, 0.2f},
       {10, 10, 0.3f},
       {5, 5, 0.9f},
       0},
      {"in view beside the light's line", false, 1, 1, {50, 50, 0.2f}, {60, 60, 0.3f}, {5, 5, 0.9f}, 1},
      {"outside, the light off screen", true, 1, 0, {100, -10, 0.1f}, {200, 10, 0.5f}, {300, 0, 0.9f}, 0},
      {"outside, across the centre from the light",
       true,
       1,
       1,
       {-300, -10, 0.1f},
       {-200, 10, 0.5f},
       {100, 0, 0.9f},
       0},
      {"outside, farther out than the light",
       true,
       1,
       1,
       {200, -10, 0.1f},
       {300, 10, 0.5f},
       {100, 0, 0.9f},
       0},
      {"outside, between the viewer and the light",
       true,
       1,
       1,
       {100, -10, 0.1f},
       {200, 10, 0.5f},
       {300, 0, 0.9f},
       1},
  };
  for (const auto& c : cases) {
    Scene scene;
    scene.lights.resize(2);
    scene.lightCount = 2;
    for (SceneLight& light : scene.lights) {
      light.screenPosition = c.light;
      light.flareVisible = c.lightOnScreen;
    }
    SceneObject o;
    o.boxCulling = c.boxCulling;
    std::fill(std::begin(o.shadowLightFlags), std::end(o.shadowLightFlags), uint8_t(7));
    Vec3 corners[8];
    BoxCorners(c.lo, c.hi, corners);
    if (c.offScreen)
      EXPECT_EQ(OffScreenShadowTests(o, scene, corners), c.flag != 0) << c.what;
    else
      VisibleShadowTests(o, scene, corners);
    EXPECT_EQ(o.shadowLightFlags[0], c.flag) << c.what;
    EXPECT_EQ(o.shadowLightFlags[1], c.flag) << c.what;
  }
}

TEST_F(StencilShadows, CubeDarkensExactlyTheWallInsideItsShadowOnEveryCountingPath) {
  const std::vector<Vec3> lights = {{0, -3, 3}};
  const int levels[3] = {255, 128, 128};
  for (const auto& path : kStencilPaths) {
    UseExtensions(path.hidden);
    ASSERT_EQ(gDisplay.caps.stencilOpSeparate != nullptr, path.separate) << path.hidden;
    ASSERT_EQ(gDisplay.caps.activeStencilFace != nullptr, path.twoSide) << path.hidden;
    Scene scene = WallScene(lights);
    scene.shadowStrength = 0.5f;
    Draw(scene);
    const int checked = ExpectShadowedPixels(lights, levels, path.hidden);
    EXPECT_GT(checked, kGlWidth * kGlHeight * 3 / 4);
    // The shadow reaches into the picture below the cube: a fair share of the wall is in it.
    int shadowed = 0;
    for (int py = 0; py < kGlHeight; ++py)
      for (int px = 0; px < kGlWidth; ++px) shadowed += ShadowCount(lights, px, py) == 1;
    EXPECT_GT(shadowed, 5000) << path.hidden;
    // The cube itself is never darkened: it lies in front of its own volume.
    EXPECT_TRUE(testing::ColourNear(testing::PixelAt(kGlWidth / 2, kGlHeight / 2), 255, 0, 0)) << path.hidden;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << path.hidden;
  }
}

TEST_F(StencilShadows, AdditiveShadowsOfTwoLightsOverlapDarker) {
  const std::vector<Vec3> lights = {{-1.5f, -3, 3}, {1.5f, -3, 3}};
  const struct {
    uint8_t additive;
    int levels[3];
  } cases[] = {
      {1, {255, 128, 64}},   // half of a half where both lights are blocked
      {0, {255, 128, 128}},  // one count for all lights: darkened once
  };
  for (const auto& path : kStencilPaths)
    for (const auto& c : cases) {
      UseExtensions(path.hidden);
      Scene scene = WallScene(lights);
      scene.additiveShadows = c.additive;
      Draw(scene);
      ExpectShadowedPixels(lights, c.levels,
                           std::string(path.hidden) + (c.additive ? " additive" : " single"));
    }
}

TEST_F(StencilShadows, StrengthZeroStillCountsButLeavesThePicture) {
  const std::vector<Vec3> lights = {{0, -3, 3}};
  Scene scene = WallScene(lights);
  scene.shadowStrength = 0;
  Draw(scene);
  const int levels[3] = {255, 255, 255};
  ExpectShadowedPixels(lights, levels, "strength 0");
  // A point in the shadow below the cube holds a non-zero count.
  GLubyte count = 0;
  glReadPixels(kGlWidth / 2, kGlHeight / 2 - 48, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &count);
  EXPECT_NE(count, 0);
}

TEST_F(StencilShadows, PassPutsTheStencilStateBack) {
  for (const auto& path : kStencilPaths) {
    UseExtensions(path.hidden);
    Scene scene = WallScene({{0, -3, 3}});
    Draw(scene);  // flags and lit faces of this frame
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 3, 0x0F);
    glStencilOp(GL_REPLACE, GL_INVERT, GL_ZERO);
    glStencilMask(0x7F);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    DrawShadowPass(scene, 0);
    GLint value = 0;
    const struct {
      GLenum name;
      GLint want;
    } wants[] = {
        {GL_STENCIL_FUNC, GL_EQUAL},
        {GL_STENCIL_REF, 3},
        {GL_STENCIL_VALUE_MASK, 0x0F},
        {GL_STENCIL_FAIL, GL_REPLACE},
        {GL_STENCIL_PASS_DEPTH_FAIL, GL_INVERT},
        {GL_STENCIL_PASS_DEPTH_PASS, GL_ZERO},
        {GL_STENCIL_BACK_FAIL, GL_REPLACE},
        {GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_ZERO},
        {GL_STENCIL_WRITEMASK, 0x7F},
        {GL_FRONT_FACE, GL_CW},
    };
    for (const auto& w : wants) {
      glGetIntegerv(w.name, &value);
      EXPECT_EQ(value, w.want) << path.hidden << " 0x" << std::hex << w.name;
    }
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST)) << path.hidden;
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << path.hidden;
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT)) << path.hidden;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[1]) << path.hidden;
    EXPECT_TRUE(mask[0] && mask[2] && mask[3]) << path.hidden;
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << path.hidden;
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
}

}  // namespace
}  // namespace glozmu
