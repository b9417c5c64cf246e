#include "render/refraction.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/bump_mapping.h"
#include "render/grid_plane.h"
#include "render/object_drawing.h"
#include "render/render_fixture.h"
#include "render/scene_view.h"

namespace glozmu {
namespace {

using testing::ReadPixels;
using testing::WindowX;
using testing::WindowY;

class Refraction : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetBumpMapping();
    gDisplay.windowed = true;
    gDisplay.caps.maxTextureSize = testing::kGlWidth;
  }

  // Black on the left half of the window, white on the right.
  static void DrawBackground() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glRectf(0, -1, 1, 1);
    glEnable(GL_TEXTURE_2D);
  }

  // A 4 x 4 plane in the middle whose normal map leans every slope to the right.
  static Scene RefractingPlane(float strength) {
    Scene scene = testing::PlaneScene(testing::GridPlane("GLASS", 4, 4, 4, 1));
    SceneObject& o = scene.objects[0];
    o.bumpMap = 1;
    o.refractMap = 1;
    o.textureMap = 0;
    o.refractStrength = strength;
    o.refractTextureEnvMode = GL_REPLACE;
    o.bumpTexture = int32_t(Solid(204, 26, 128));
    o.refractTexture = int32_t(testing::MakeTexture(testing::kGlWidth, testing::kGlHeight));
    o.texCoords2 = o.texCoords;
    o.tangents.assign(size_t(o.vertexCount), Vec3{});
    o.binormals.assign(size_t(o.vertexCount), Vec3{});
    return scene;
  }
};

TEST_F(Refraction, ShiftsTheGrabbedBackgroundBehindTheObjectAndLeavesTheRestAlone) {
  Scene scene = RefractingPlane(0.1f);
  DrawBackground();
  const auto before = ReadPixels(0, 0, testing::kGlWidth, testing::kGlHeight);
  testing::SetViewMatrices();
  DrawObject(scene.objects[0], scene, 0, nullptr);
  // 25.6 pixels of margin on a 256-pixel window: a tenth of the grab texture.
  EXPECT_FLOAT_EQ(scene.objects[0].refractOffset[0], 0.1f);
  EXPECT_FLOAT_EQ(scene.objects[0].refractOffset[1], 0.1f);
  const auto after = ReadPixels(0, 0, testing::kGlWidth, testing::kGlHeight);
  int changedOutside = 0;
  for (int y = 0; y < testing::kGlHeight; ++y)
    for (int x = 0; x < testing::kGlWidth; ++x) {
      const bool inside = x >= WindowX(-2) && x < WindowX(2) && y >= WindowY(-2) && y < WindowY(2);
      const size_t i = size_t(4 * (y * testing::kGlWidth + x));
      if (!inside) changedOutside += after[i] != before[i] || after[i + 1] != before[i + 1];
    }
  EXPECT_EQ(changedOutside, 0);
  // Slopes leaning right pull in the picture from 25 pixels to the right: the white half shows
  // just left of the edge, where the background itself is black.
  const int row = WindowY(0);
  const auto red = [&](int x) { return int(after[size_t(4 * (row * testing::kGlWidth + x))]); };
  EXPECT_NEAR(red(WindowX(0) - 10), 153, 4);
  EXPECT_NEAR(red(WindowX(-1.5f)), 0, 2);
  EXPECT_EQ(red(WindowX(1.5f)), 255);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A canvas of its own size, smaller than the automatic one a window would get (the texture limit), is
// mapped by its own size: the same picture, not a corner of the canvas.
TEST_F(Refraction, CanvasOfItsOwnSizeIsMappedByThatSize) {
  Scene reference = RefractingPlane(0.1f);
  DrawBackground();
  testing::SetViewMatrices();
  DrawObject(reference.objects[0], reference, 0, nullptr);
  const auto expected = ReadPixels(0, 0, testing::kGlWidth, testing::kGlHeight);

  gDisplay.caps.maxTextureSize = 4 * testing::kGlWidth;
  Scene scene = RefractingPlane(0.1f);
  DrawBackground();
  testing::SetViewMatrices();
  DrawObject(scene.objects[0], scene, 0, nullptr);
  EXPECT_EQ(ReadPixels(0, 0, testing::kGlWidth, testing::kGlHeight), expected);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Refraction, NothingWithoutDot3AndScreenCoordinatesEvenForAnObjectBehindTheCamera) {
  UseExtensions("GL_ARB_texture_env_dot3,GL_EXT_texture_env_dot3");
  Scene scene = RefractingPlane(0.1f);
  SceneObject& o = scene.objects[0];
  const std::vector<TexCoord> mapping = o.texCoords;
  testing::SetViewMatrices();
  PrepareRefraction(o);
  EXPECT_EQ(o.texCoords[5].u, mapping[5].u);
  EXPECT_EQ(o.refractOffset[0], 0);

  UseExtensions("");
  gDisplay.caps.maxTextureSize = testing::kGlWidth;
  // Behind the camera, whose eye is at y = -10 looking towards +y, in front of a white window.
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glTranslatef(0, -15, 0);
  PrepareRefraction(o);
  const auto grabbed = testing::ReadTexture(GLuint(o.refractTexture), testing::kGlWidth, testing::kGlHeight);
  int copied = 0;
  for (size_t i = 0; i < grabbed.size(); i += 4) copied += grabbed[i] != 0;
  EXPECT_EQ(copied, 0);
  EXPECT_NE(o.texCoords[5].u, mapping[5].u);
}

}  // namespace
}  // namespace glozmu
