#include "render/bump_mapping.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/grid_plane.h"
#include "render/object_drawing.h"
#include "render/render_fixture.h"
#include "render/scene_view.h"

namespace glozmu {
namespace {

using testing::kGlWidth;

TEST(PrepareBump, LightVectorsFromEveryLightOrOnlyThoseInFront) {
  // One vertex at the origin facing +x; lights in front (+x) and behind (-y, below its surface).
  const Vec3 lights[2] = {{4, 0, 0}, {-3, -4, 0}};
  const struct {
    bool dot3;
    int32_t lightCount;
    Vec3 light;  // the expected light vector
  } cases[] = {
      {true, 1, {1, 0, 0}},
      {true, 2, {0.5f * (1 - 0.6f), 0.5f * -0.8f, 0}},  // the mean of two unit directions
      {false, 2, {0.5f, 0, 0}},                         // the light behind adds nothing
  };
  for (const auto& c : cases) {
    gDisplay.caps.dot3Supported = c.dot3;
    SceneObject o = NewMeshObject("BUMP");
    o.bumpMap = 1;
    o.vertices = {{0, 0, 0}};
    o.normals = {{1, 0, 0}};
    o.texCoords = {{0.25f, 0.5f}};
    o.texCoords2 = {{0, 0}};
    o.tangents = {{0, 1, 0}};
    o.binormals = {{1, 0, 0}};
    o.vertexCount = 1;
    PrepareBump(o, 0, c.lightCount, lights);
    if (c.dot3) {
      EXPECT_NEAR(o.tangents[0].x, 0.5 * (1 + c.light.x), 1e-6) << c.lightCount;
      EXPECT_NEAR(o.tangents[0].y, 0.5 * (1 + c.light.y), 1e-6) << c.lightCount;
      EXPECT_NEAR(o.tangents[0].z, 0.5, 1e-6) << c.lightCount;
    } else {
      EXPECT_NEAR(o.texCoords2[0].u, 0.25 + 0.006 * c.light.y, 1e-7);
      EXPECT_NEAR(o.texCoords2[0].v, 0.5 + 0.006 * c.light.x, 1e-7);
    }
  }
  ResetDisplayState();
}

// A plane of bumps lit from the left, drawn by each of the three bump paths.
class BumpPaths : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetBumpMapping();
  }

  static GLuint Filtered(GLuint texture, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
  }

  // Eight bumps across a 16-texel row: as heights (texels alternately 0 and 255, filtered
  // linearly, so a bump rises from one texel centre to the next) or, for DOT3, as object-space
  // normals (each bump's left texel facing left, its right texel facing right).
  static GLuint Heights(bool inverted) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) {
      const uint8_t h = uint8_t((i % 2 == 1) != inverted ? 255 : 0);
      texels.insert(texels.end(), {h, h, h, 255});
    }
    return Filtered(testing::MakeTexture(16, 1, texels), GL_LINEAR);
  }
  static GLuint Normals() {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {uint8_t(i % 2 == 0 ? 51 : 204), 26, 128, 255});
    return Filtered(testing::MakeTexture(16, 1, texels), GL_NEAREST);
  }
};

TEST_F(BumpPaths, LeftSlopesOfBumpsLitFromTheLeftAreBrighterThanRightSlopes) {
  // Which half of a bump a texture coordinate u lies on: +1 left slope, -1 right, 0 near an edge.
  const auto heightSlope = [](double u) {
    const double p = 16 * u - 0.5, f = p - std::floor(p);
    if (f < 0.2 || f > 0.8) return 0;
    return int64_t(std::floor(p)) % 2 == 0 ? 1 : -1;
  };
  const auto normalSlope = [](double u) {
    const double p = 16 * u, f = p - std::floor(p);
    if (f < 0.2 || f > 0.8) return 0;
    return int64_t(std::floor(p)) % 2 == 0 ? 1 : -1;
  };
  const struct {
    const char* hidden;
    std::function<int(double)> slope;
  } cases[] = {
      {"", normalSlope},                                                 // DOT3
      {"GL_ARB_texture_env_dot3,GL_EXT_texture_env_dot3", heightSlope},  // emboss, two units
      {"GL_ARB_texture_env_dot3,GL_EXT_texture_env_dot3,GL_ARB_multitexture", heightSlope},  // one unit
  };
  for (const auto& c : cases) {
    UseExtensions(c.hidden);
    Scene scene = testing::PlaneScene(testing::GridPlane("BUMPS", 8, 8, 6, 1));
    scene.lightCount = 1;
    scene.lights.resize(1);
    SceneObject& o = scene.objects[0];
    o.bumpMap = 1;
    o.texture = int32_t(Solid(255, 255, 255));
    const bool dot3 = gDisplay.caps.dot3Supported;
    o.bumpTexture = int32_t(dot3 ? Normals() : Heights(false));
    o.bumpTexture2 = int32_t(Heights(true));
    o.texCoords2 = o.texCoords;
    // A tangent frame along the mapping: u grows to the right (+x), v upwards (+z).
    o.tangents.assign(size_t(o.vertexCount), Vec3{1, 0, 0});
    o.binormals.assign(size_t(o.vertexCount), Vec3{0, 0, 1});
    // The lit passes over the relief double what they multiply: half-grey ambient keeps it as it is.
    const float halfGrey[4] = {0.5f, 0.5f, 0.5f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, halfGrey);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    testing::SetViewMatrices();
    const Vec3 lights[1] = {{-40, -10, 0}};
    DrawObject(o, scene, 0, lights);
    ASSERT_EQ(dot3, c.hidden[0] == 0) << c.hidden;
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int row : {100, 128, 150}) {
      const auto pixels = testing::ReadPixels(0, row, kGlWidth, 1);
      for (int x = 0; x < kGlWidth; ++x) {
        const double world = (x + 0.5 - kGlWidth / 2) / testing::kPixelsPerUnit;
        if (std::fabs(world) > 2.9) continue;
        const int side = c.slope((world + 3) / 6);
        if (side == 0) continue;
        const int k = side > 0 ? 0 : 1;
        sum[k] += pixels[size_t(4 * x)] + pixels[size_t(4 * x + 1)] + pixels[size_t(4 * x + 2)];
        count[k] += 3;
      }
    }
    ASSERT_GT(count[0], 0);
    ASSERT_GT(count[1], 0);
    EXPECT_GT(sum[0] / count[0], sum[1] / count[1] + 10) << c.hidden;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.hidden;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (dot3) {
      EXPECT_EQ(mode, GL_MODULATE);
    }
  }
}

TEST_F(BumpPaths, RipplesOfTheBumpImageStartFromTheImageItselfAtFrameZero) {
  UseExtensions("GL_ARB_texture_env_dot3,GL_EXT_texture_env_dot3");
  SceneObject o = NewMeshObject("WATER");
  o.bumpMap = 1;
  o.bumpImageWidth = o.bumpImageHeight = 4;
  for (int i = 0; i < 16; ++i) o.bumpImage.insert(o.bumpImage.end(), {uint8_t(16 * i), 255, 7, 255});
  o.bumpTexture = int32_t(testing::MakeTexture(4, 4));
  o.bumpTexture2 = int32_t(testing::MakeTexture(4, 4));
  const Vec3 lights[1] = {};
  PrepareBump(o, 0, 1, lights);
  // No shift at frame 0: the image with the lowest bits of green and blue cleared, and its inverse.
  const auto heights = testing::ReadTexture(GLuint(o.bumpTexture), 4, 4);
  const auto inverse = testing::ReadTexture(GLuint(o.bumpTexture2), 4, 4);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(heights[size_t(4 * i)], 16 * i);
    EXPECT_EQ(heights[size_t(4 * i + 1)], 254);
    EXPECT_EQ(heights[size_t(4 * i + 2)], 6);
    EXPECT_EQ(inverse[size_t(4 * i)], 255 - 16 * i);
    EXPECT_EQ(inverse[size_t(4 * i + 2)], 249);
  }
  // Later frames move the ripples.
  PrepareBump(o, 40, 1, lights);
  EXPECT_NE(testing::ReadTexture(GLuint(o.bumpTexture), 4, 4), heights);
}

}  // namespace
}  // namespace glozmu
