#include "render/fur_shells.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "render/render_fixture.h"
#include "render/scene_view.h"

namespace glozmu {
namespace {

using testing::WindowX;
using testing::WindowY;

bool SameShape(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Vec3Equal(a[i], b[i])) return false;
  return true;
}

class FurShells : public testing::RenderTest {
 protected:
  // A cube of side 2 with white fur: n0 shells, growth 1 (the outermost shell twice the size),
  // tip alpha 0.5, lag in frames; its track puts it at `at` on frame 0 and at `later` on frame 2.
  Scene FurCube(int32_t layers, float lag, const Vec3& at, const Vec3& later) {
    Scene scene = testing::CubeScene({{"FURRY", at}});
    SceneObject& o = scene.objects[0];
    CreateKeyList(o.positionTrack, 2);
    AppendKey(o.positionTrack, 0, 0, at.x, at.y, at.z);
    AppendKey(o.positionTrack, 2, 0, later.x, later.y, later.z);
    o.fur = 1;
    o.furLayers = layers;
    o.furParameters[0] = 1;
    o.furParameters[1] = 0.5f;
    o.furParameters[2] = lag;
    o.texture = int32_t(Solid(255, 0, 0));
    o.furTexture = int32_t(Solid(255, 255, 255));
    o.furTextureEnvMode = GL_MODULATE;
    o.depthFactor = 1;
    testing::AddViewCamera(scene);
    return scene;
  }

  // Draws the shells alone on black at the frame; returns the lit span of the middle row in
  // scene units (left, right).
  static std::pair<float, float> DrawShells(Scene& scene, int32_t frame) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    testing::SetViewMatrices();
    const float white[4] = {1, 1, 1, 1};
    DrawFurShells(scene, 0, frame, nullptr, white);
    const auto row = testing::ReadPixels(0, WindowY(0), testing::kGlWidth, 1);
    int left = -1, right = -1;
    for (int x = 0; x < testing::kGlWidth; ++x)
      if (row[size_t(4 * x)] > 0) {
        if (left < 0) left = x;
        right = x;
      }
    const auto world = [](int x) {
      return float((x - testing::kGlWidth / 2) / double(testing::kPixelsPerUnit));
    };
    return {world(left), world(right + 1)};
  }
};

TEST_F(FurShells, HalfTheLayersAtDepthFactorHalfFromDenseGreyToTheTipAlpha) {
  Scene scene = FurCube(10, 0, {0, 0, 0}, {0, 0, 0});
  SceneObject& o = scene.objects[0];
  o.depthFactor = 0.5f;
  o.furGravity = Vec3{0, 0, 0};
  scene.lightingEnabled = 1;
  scene.lightCount = 1;
  scene.lights.resize(1);
  const int32_t base = o.texture, fur = o.furTexture;
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  DrawShells(scene, 50);
  // Five shells, t = 0.2 ... 1: the outermost (side 2 x 2) alone covers 1.9 ... 2 units out, grey
  // 1 at alpha 0.5 over black; the fourth (t = 0.8, side 2 x 1.894, grey 0.73, alpha 0.52) lies
  // under it 1.8 ... 1.89 units out.
  EXPECT_EQ(gDrawCounters.objectCounter, 5);
  EXPECT_TRUE(testing::ColourNear(testing::PixelAt(WindowX(1.95f), WindowY(0)), 128, 128, 128));
  EXPECT_TRUE(testing::ColourNear(testing::PixelAt(WindowX(1.85f), WindowY(0)), 176, 176, 176));
  // Everything the pass changed is back.
  EXPECT_EQ(o.furLayers, 10);
  EXPECT_EQ(o.furState.x, 0);
  EXPECT_EQ(o.furState.z, 0);
  EXPECT_EQ(o.texture, base);
  EXPECT_EQ(o.furTexture, fur);
  EXPECT_EQ(o.textureEnvMode, GL_MODULATE);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 1);
  EXPECT_FLOAT_EQ(colour[3], 1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(FurShells, ShellsTakeTheirLaggingPose) {
  const struct {
    const char* name;
    Vec3 at, later;
    int32_t frame;
    float lag;
    uint8_t flex;
    float left, right;  // the lit span of the middle row
  } cases[] = {
      {"still: every shell at its pose", {1, 0, 0}, {1, 0, 0}, 100, 30, 0, -1, 3},
      {"lag before frame 0: at frame 0", {-1, 0, 0}, {1, 0, 0}, 2, 60, 0, -3, 1},
      {"no lag: at the current pose", {-1, 0, 0}, {1, 0, 0}, 2, 0, 0, -1, 3},
      {"soft body without lag: its current shape", {0, 0, 0}, {0, 0, 0}, 2, 0, 1, -2, 2},
  };
  for (const auto& c : cases) {
    Scene scene = FurCube(10, c.lag, c.at, c.later);
    SceneObject& o = scene.objects[0];
    o.flex = c.flex;
    const std::vector<Vec3> shape = o.vertices;
    const auto [left, right] = DrawShells(scene, c.frame);
    EXPECT_NEAR(left, c.left, 0.05) << c.name;
    EXPECT_NEAR(right, c.right, 0.05) << c.name;
    EXPECT_TRUE(SameShape(o.vertices, shape)) << c.name;
    for (const Vec3& p : o.vertices) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
  }
}

TEST_F(FurShells, SoftBodyShellsTakeEarlierShapesFromTheRing) {
  // Ten layers at a lag of 60 frames: a ring of ten shapes, all of the body two units to the left.
  Scene scene = FurCube(10, 60, {0, 0, 0}, {0, 0, 0});
  SceneObject& o = scene.objects[0];
  o.flex = 1;
  o.positionTrack = {};
  std::vector<Vec3> left = o.vertices;
  for (Vec3& p : left) p.x -= 2;
  for (int k = 0; k < 10; ++k) o.vertexFrames[size_t(k)] = left;
  o.furLayerIndex = 3;
  const std::vector<Vec3> shape = o.vertices;
  const auto [l, r] = DrawShells(scene, 0);
  // The newest shape went into slot 3; the outer shells reach back to the old ones.
  EXPECT_EQ(o.furLayerIndex, 4);
  EXPECT_TRUE(SameShape(o.vertexFrames[3], shape));
  EXPECT_TRUE(SameShape(o.vertices, shape));
  // The innermost shell (t = 0.1) is the only one of the current shape.
  EXPECT_LT(l, -3.5f);
  EXPECT_NEAR(r, 1 + std::sqrt(0.1), 0.05);
}

}  // namespace
}  // namespace glozmu
