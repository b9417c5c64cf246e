#include "render/stencil_shadows.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/render_fixture.h"
#include "render/scene_renderer.h"
#include "render/scene_view.h"
#include "render/draw_counters.h"
#include "mesh/flex_strips.h"
#include "mesh/object_preparation.h"
#include "render/object_drawing.h"

namespace glozmu {
namespace {

using testing::kGlHeight;
using testing::kGlWidth;
using testing::kPixelsPerUnit;

constexpr float kWallY = 3;

// Drivers with and without separate and two-sided stencil: all count in the same two draws.
const struct {
  const char* hidden;
  bool separate, twoSide;
} kStencilPaths[] = {
    {"", true, true},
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

// Screen boxes (window x and y from the centre, depth) against lights' screen positions, all in the
// 256 x 256 test window: on screen is within 128 of the centre with depth in [0, 1].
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
      {"outside, the light off screen", true, 1, 0, {150, -10, 0.1f}, {200, 10, 0.5f}, {300, 0, 0.9f}, 0},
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
      // Corners behind the eye and past the far plane: all beyond, yet the box crosses the view.
      {"outside by depth, reaching past the centre towards the light",
       true,
       1,
       1,
       {-50, -20, 1.2f},
       {300, 20, 1.5f},
       {100, 0, 0.5f},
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

// Under a 45-degree perspective: a long slab from behind the camera to past the far plane, which
// the view test calls off-screen (every corner beyond) though it crosses the view beside and below
// the light, throws its shadow onto the wall; a slab wholly below the view, across the centre from the
// light, is dropped. Neither is drawn.
TEST_F(StencilShadows, CastersOutsideTheViewShadowWhatTheViewShows) {
  const Vec3 light{0, -2, 2};
  const struct {
    const char* what;
    float lo[3], hi[3];
    uint8_t flag;
    Vec3 dark;  // a wall point in the shadow, when there is one
  } cases[] = {
      {"slab through the view", {1, -15, 0.8f}, {1.5f, 15, 1.2f}, 1, {2.5f, kWallY, 0.4f}},
      {"slab below the view", {1, 0, -7}, {1.5f, 2, -6}, 0, {}},
  };
  for (const auto& c : cases) {
    Scene scene = WallScene({light});
    SceneObject& slab = scene.objects[0];
    for (Vec3& v : slab.vertices) {
      v.x = v.x < 0 ? c.lo[0] : c.hi[0];
      v.y = v.y < 0 ? c.lo[1] : c.hi[1];
      v.z = v.z < 0 ? c.lo[2] : c.hi[2];
    }
    ComputeBoundingBox(slab.vertices.data(), slab.vertexCount, slab.boundingBox);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1, 1, 20);
    glMatrixMode(GL_MODELVIEW);
    ResetDrawCounters();
    Draw(scene);
    EXPECT_EQ(gDrawCounters.objectCounter, 1) << c.what;  // the wall alone
    EXPECT_EQ(slab.shadowLightFlags[0], c.flag) << c.what;
    // Window position under the camera at (0, -10, 0) looking along +y, z up.
    const auto window = [](const Vec3& p, int& x, int& y) {
      const double scale = kGlWidth / 2 / std::tan(3.14159265358979 / 8) / (p.y + 10.0);
      x = int(kGlWidth / 2 + p.x * scale);
      y = int(kGlHeight / 2 + p.z * scale);
    };
    int x = 0, y = 0;
    window(Vec3{-2, kWallY, 2}, x, y);  // lit: level with the light, away from the slab
    EXPECT_TRUE(testing::ColourNear(testing::PixelAt(x, y), 255, 255, 255)) << c.what;
    if (c.flag) {
      window(c.dark, x, y);
      EXPECT_TRUE(testing::ColourNear(testing::PixelAt(x, y), 128, 128, 128)) << c.what;
    }
    int darkened = 0;  // over the wall, which fills the window but for a margin of 9 pixels
    const std::vector<uint8_t> pixels = testing::ReadPixels(12, 12, kGlWidth - 24, kGlHeight - 24);
    for (size_t i = 0; i < pixels.size(); i += 4) darkened += pixels[i] < 200;
    EXPECT_EQ(darkened > 0, c.flag != 0) << c.what;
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

// A soft body outside the view (behind the eye) whose shadow is kept builds its volume from where
// the simulation has moved its masses, not from the shape it was last drawn with.
TEST_F(StencilShadows, SoftBodyOutsideTheViewCastsFromItsPresentShape) {
  mesh::MeshFile file;
  file.objects.push_back(testing::Cube24("SOFT"));
  for (size_t k = 2; k < file.objects[0].vertices.size(); k += 3) file.objects[0].vertices[k] += 40;
  Scene scene = testing::ReadScene(mesh::Write3ds(file));
  SceneObject& o = scene.objects[0];
  o.flex = 1;
  o.castsShadow = 1;
  o.boxCulling = 1;
  o.flexState.segments = 3;
  BuildEdgeList(o);
  BuildFlexStrips(o);
  SceneLight light;
  light.screenPosition = {100, 0, 0.5f};  // on screen, to the right of the box's tiny projection
  light.flareVisible = 1;
  scene.lights.push_back(light);
  scene.lightCount = 1;
  for (Vec3& p : o.flexState.sets[0].restPositions) p.x += 0.5f;
  ComputeFlexBounds(o);
  const Vec3 lights[kMaxSceneLights] = {};
  glLoadIdentity();
  ResetDrawCounters();
  DrawObject(o, scene, 0, lights);
  EXPECT_EQ(gDrawCounters.objectCounter, 0);  // not drawn
  ASSERT_EQ(o.visible, 1);                    // but in the shadow pass
  ASSERT_EQ(o.shadowLightFlags[0], 1);
  for (int32_t e = 0; e < o.flexState.baseEdgeCount; ++e) {
    int32_t a = 0, b = 0;
    FlexEdgeEndpoints(o, e, a, b);
    EXPECT_TRUE(Vec3Equal(o.vertices[size_t(3 * e)], o.flexState.sets[0].restPositions[size_t(a)])) << e;
  }
}

// A light beside the cube and the near plane moved up to y = -3: the volume runs towards the
// viewer and the near plane cuts its front sides away on the left, where the viewer sees only its
// back sides in front of the wall. The wall there is lit (no ray from the light through the cube
// reaches it): the count must stay at 0 there, not wrap below it.
TEST_F(StencilShadows, VolumeCutByTheNearPlaneLeavesTheWallLit) {
  const std::vector<Vec3> lights = {{3, 0.5f, 0}};
  const int levels[3] = {255, 128, 128};
  for (const auto& path : kStencilPaths) {
    UseExtensions(path.hidden);
    Scene scene = WallScene(lights);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, 7, 20);
    glMatrixMode(GL_MODELVIEW);
    Draw(scene);
    ASSERT_EQ(scene.objects[0].shadowLightFlags[0], 1) << path.hidden;  // the cube does cast
    ExpectShadowedPixels(lights, levels, path.hidden);
    GLubyte count = 255;
    glReadPixels(testing::WindowX(-3.5f), testing::WindowY(0), 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &count);
    EXPECT_EQ(count, 0) << path.hidden;
  }
}

// After a stencil clip left the test on, the pass still ends with it off: blended objects,
// particles and glows drawn after the shadows are not masked by the counts.
TEST_F(StencilShadows, PassEndsWithTheStencilTestOff) {
  for (const auto& path : kStencilPaths) {
    UseExtensions(path.hidden);
    Scene scene = WallScene({{0, -3, 3}});
    Draw(scene);  // flags and lit faces of this frame
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glFrontFace(GL_CW);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    DrawShadowPass(scene, 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << path.hidden;
    GLint value = 0;
    const struct {
      GLenum name;
      GLint want;
    } wants[] = {
        {GL_STENCIL_FUNC, GL_NOTEQUAL}, {GL_STENCIL_REF, 0},         {GL_STENCIL_FAIL, GL_KEEP},
        {GL_STENCIL_PASS_DEPTH_PASS, GL_KEEP}, {GL_FRONT_FACE, GL_CCW},
    };
    for (const auto& w : wants) {
      glGetIntegerv(w.name, &value);
      EXPECT_EQ(value, w.want) << path.hidden << " 0x" << std::hex << w.name;
    }
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << path.hidden;
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT)) << path.hidden;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << path.hidden;
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << path.hidden;
  }
}

}  // namespace
}  // namespace glozmu
