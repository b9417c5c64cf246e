#include "render/scene_lights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/draw_counters.h"
#include "render/scene_view.h"

namespace glozmu {
namespace {

using testing::RedAt;
using testing::WindowX;
using testing::WindowY;

class SceneLights : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetDrawCounters();
    scene = Scene{};
    testing::AddViewCamera(scene);
    testing::SetViewMatrices();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
  }
  SceneLight& AddLight(const Vec3& at, float red) {
    SceneLight light;
    CreateKeyList(light.positionTrack, 2);
    AppendKey(light.positionTrack, 0, 0, 0, 0, 0);
    AppendKey(light.positionTrack, 10, 0, at.x, at.y, at.z);
    light.color[0] = red;
    light.flareSize = 0.25f;
    light.flareFade = 0;
    scene.lights.push_back(light);
    scene.lightCount = int32_t(scene.lights.size());
    return scene.lights.back();
  }
  // An opaque blue square at y = -5, between the camera and the lights, around (x, z).
  void Cover(float x, float z) {
    glColor4f(0, 0, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(x - 1, -5, z - 1);
    glVertex3f(x + 1, -5, z - 1);
    glVertex3f(x + 1, -5, z + 1);
    glVertex3f(x - 1, -5, z + 1);
    glEnd();
  }
  Scene scene;
};

TEST_F(SceneLights, LightsFollowTheirTrackAndRecordWhereTheyLand) {
  const struct {
    Vec3 at;
    uint8_t visible;
  } cases[] = {
      {{1, 0, 1}, 1},     // 32 pixels right of and above the centre
      {{5, 0, 0}, 0},     // right of the view
      {{-1, 15, -2}, 0},  // beyond the far plane
      {{0, -12, 0}, 0},   // behind the camera
  };
  for (const auto& c : cases) AddLight(c.at, 1);
  UpdateLights(scene, 20, 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const SceneLight& light = scene.lights[i];
    const Vec3& at = cases[i].at;
    EXPECT_TRUE(Vec3Equal(light.position, at)) << i;
    EXPECT_EQ(light.flareVisible, cases[i].visible) << i;
    EXPECT_NEAR(light.screenPosition.x, at.x * testing::kPixelsPerUnit, 1e-3) << i;
    EXPECT_NEAR(light.screenPosition.y, at.z * testing::kPixelsPerUnit, 1e-3) << i;
    EXPECT_NEAR(light.screenPosition.z, (double(at.y) + 10 - 0.1) / 19.9, 1e-5) << i;
    // A positional light, stored in eye coordinates: x, z up, distance along -z.
    float position[4];
    glGetLightfv(GLenum(GL_LIGHT0 + i), GL_POSITION, position);
    EXPECT_NEAR(position[0], at.x, 1e-5);
    EXPECT_NEAR(position[1], at.z, 1e-5);
    EXPECT_NEAR(position[2], -(at.y + 10), 1e-5);
    EXPECT_EQ(position[3], 1.0f);
  }
}

TEST_F(SceneLights, AttractorsMoveLightsOncePerElapsedFrame) {
  const struct {
    int32_t elapsed;
    Vec3 position;
  } cases[] = {
      {0, {1, 0, 0}}, {-3, {1, 0, 0}}, {1, {0.5f, 0, 0}}, {2, {-1, 0, 0}}};  // 2: at 0.5 the pull is 1
  for (const auto& c : cases) {
    scene.lights.clear();
    SceneLight& light = AddLight({7, 7, 7}, 1);
    light.position = {1, 0, 0};
    light.attractors = {{0, 0, 0, 0.5f}};  // at distance 1: a pull of 0.5 towards the origin
    light.attractorCount = 1;
    UpdateLights(scene, 20, c.elapsed);
    EXPECT_TRUE(Vec3Equal(light.position, c.position)) << c.elapsed;
  }
}

TEST_F(SceneLights, GlowIsDrawnWhereTheLightProjects) {
  AddLight({1, 0, 1}, 0.8f);
  UpdateLights(scene, 20, 0);
  DrawLightGlows(scene, 20, 0);  // fade 0: the streaks have no size
  const auto pixel = testing::ReadPixels(WindowX(1), WindowY(1), 1, 1);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 51, 1);  // 0.2 on every channel
  // 0.25 units, scaled by 0.3 x the camera distance, whatever the distance.
  const double width = 0.25 * 0.3 * std::sqrt(102.0) * testing::kPixelsPerUnit;
  EXPECT_NEAR(testing::LitWidth(1), width, 1.5);
  EXPECT_EQ(RedAt(WindowX(-1), WindowY(-1)), 0);
  EXPECT_EQ(gDrawCounters.polygonCounter, 14);  // the glow and six streaks
}

TEST_F(SceneLights, StreaksFadeInWhileSeenAndOutWhileCovered) {
  const struct {
    bool covered;
    Vec3 at;
    float fade;
    int32_t elapsed;
    float want;
  } cases[] = {
      {true, {1, 0, 1}, 1.0f, 1, 0.99f},    {true, {1, 0, 1}, 0.005f, 1, 0.0f},
      {true, {1, 0, 1}, 0.5f, 0, 0.5f},     {true, {1, 0, 1}, 0.5f, 4, 0.46f},
      {false, {1, 0, 1}, 0.5f, 1, 0.54f},   {false, {1, 0, 1}, 0.99f, 2, 1.0f},
      {false, {1, 0, 1}, 0.3f, 0, 0.3f},    {false, {6, 0, 1}, 0, 1, 0.04f},  // outside the view: seen
      {false, {0, -12, 0}, 0.5f, 1, 0.54f},                                   // behind the camera: seen
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.covered) Cover(c.at.x, c.at.z);
    AddLight(c.at, 0.8f).flareFade = c.fade;
    UpdateLights(scene, 20, c.elapsed);
    DrawLightGlows(scene, 20, c.elapsed);
    EXPECT_NEAR(scene.lights[0].flareFade, c.want, 1e-6) << c.covered << " " << c.fade << " " << c.elapsed;
    if (c.covered) {
      // Glow and streaks lie behind the square: its pixels stay exactly as it left them.
      const auto pixel = testing::ReadPixels(WindowX(c.at.x), WindowY(c.at.z), 1, 1);
      EXPECT_EQ(pixel[0], 0);
      EXPECT_EQ(pixel[1], 0);
      EXPECT_EQ(pixel[2], 255);
    }
  }
}

TEST_F(SceneLights, CoveredLightFadesOutOverAHundredFrames) {
  SceneLight& light = AddLight({1, 0, 1}, 0.8f);
  for (int frame = 1; frame <= 25; ++frame) {
    UpdateLights(scene, frame, 1);
    DrawLightGlows(scene, frame, 1);
  }
  EXPECT_NEAR(light.flareFade, 1.0f, 1e-5);
  EXPECT_GT(RedAt(WindowX(1), WindowY(1)), 200);
  Cover(1, 1);
  for (int frame = 26; frame <= 75; ++frame) DrawLightGlows(scene, frame, 1);
  EXPECT_NEAR(light.flareFade, 0.5f, 1e-5);
  for (int frame = 76; frame <= 125; ++frame) DrawLightGlows(scene, frame, 1);
  EXPECT_NEAR(light.flareFade, 0.0f, 1e-5);
}

TEST_F(SceneLights, PulseSetsTheGlowSizeAndNoSizeShowsNothing) {
  const struct {
    float size, amplitude, frequency, phase;
    int32_t frame;
    float want;  // glow size in scene units before the distance scale; 0: nothing drawn
  } cases[] = {
      {0.25f, 0, 3, 0, 7, 0.25f},
      {0.25f, 0.25f, 0.5f, 0, 1, 0.4f},   // sin(pi / 2) = 1: 0.25 + 0.3 x 2 x 0.25
      {0.25f, 0.25f, 0.5f, 4, 1, 0.4f},   // phase 4: a whole swing later
      {0.25f, 0.25f, 0.5f, 0, 3, 0.25f},  // sin(3 pi / 2) = -1
      {0, 0, 0, 0, 0, 0},
      {-0.5f, 0.25f, 0.5f, 0, 1, 0},  // -0.5 + 0.15 x 2: still nothing
  };
  for (const auto& c : cases) {
    SetUp();
    SceneLight& light = AddLight({0, 0, 0}, 0.8f);
    light.flareSize = c.size;
    light.pulseAmplitude = c.amplitude;
    light.pulseFrequency = c.frequency;
    light.pulsePhase = c.phase;
    UpdateLights(scene, c.frame, 0);
    DrawLightGlows(scene, c.frame, 1);
    const double width = c.want * 0.3 * 10 * testing::kPixelsPerUnit;
    EXPECT_NEAR(testing::LitWidth(0), width, 1.5) << c.size << " " << c.frame;
    EXPECT_EQ(gDrawCounters.polygonCounter, c.want > 0 ? 14 : 0);
    EXPECT_EQ(light.flareFade, c.want > 0 ? 0.04f : 0.0f);  // a light that shows nothing keeps its fade
  }
}

TEST_F(SceneLights, StateAfterTheGlowsAndNothingWithoutACamera) {
  AddLight({0, 0, 0}, 1);
  UpdateLights(scene, 20, 1);
  DrawLightGlows(scene, 20, 1);
  testing::ExpectStateAfterEffects();

  SetUp();
  AddLight({0, 0, 0}, 1);
  scene.cameras.clear();
  scene.cameraCount = 0;
  DrawLightGlows(scene, 20, 1);
  EXPECT_EQ(testing::LitWidth(0), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(scene.lights[0].flareFade, 0.0f);
}

TEST_F(SceneLights, BillboardIsCentredOnTheOrigin) {
  glColor4f(1, 1, 1, 1);
  DrawBillboard(Vec3{0, 0, 1}, Vec3{2, 0, 0});  // 2 units wide, 1 high
  EXPECT_EQ(testing::LitWidth(0), 64);
  EXPECT_GT(RedAt(WindowX(-0.95f), WindowY(0.45f)), 0);
  EXPECT_EQ(RedAt(WindowX(0), WindowY(0.55f)), 0);
  EXPECT_EQ(gDrawCounters.polygonCounter, 2);
}

}  // namespace
}  // namespace glozmu
