// The terrain recipes: heights from the generator, then the texture over them, seeded from the
// run-time random generator.
#include "image/texture_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/random.h"
#include "gl/display_state.h"
#include "texgen/texture_layers.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

class TerrainRecipes : public testing::GlTest {
 protected:
  // From a fresh start the first seed would be 0, which leaves the generator unseeded.
  static constexpr uint32_t kStart = 12345;
  void SetUp() override {
    testing::GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetTextureGenerator();
    ResetRandom();
    gRandom.state = kStart;
    ResetDisplayState();
  }
};

TEST_F(TerrainRecipes, HeightsThenTheTextureOverThem) {
  std::vector<uint8_t> heights(64 * 32, 99);
  ASSERT_TRUE(TerrainHeightRecipe(heights.data(), 64, 32, 0.1f));
  const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  EXPECT_LT(*lo + 20, *hi);  // hills and valleys
  // The same seeds from the same start give the same terrain.
  ResetRandom();
  gRandom.state = kStart;
  std::vector<uint8_t> again(64 * 32);
  TerrainHeightRecipe(again.data(), 64, 32, 0.1f);
  EXPECT_EQ(again, heights);

  const GLuint texture = TerrainTextureRecipe(64, 32, 0.5f, 0.8f, 0.3f, 0.25f, 0.5f);
  EXPECT_FALSE(TextureLayersExist());
  const std::vector<uint8_t> texels = testing::ReadTexture(texture, 64, 32);
  GLint minFilter = 0, wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(minFilter, GLint(gDisplay.caps.mipmapFilter));
  EXPECT_EQ(wrap, GL_REPEAT);
  int green = 0;
  for (size_t i = 0; i < texels.size(); i += 4) {
    ASSERT_EQ(texels[i + 3], 128);
    green += texels[i + 1] > texels[i + 2];
  }
  EXPECT_GT(green, 64 * 32 / 2);  // the colour scales the ground; the detail noise is fainter
}

TEST_F(TerrainRecipes, SizesTheLayersRefuseGiveFlatGround) {
  std::vector<uint8_t> heights(48 * 48, 99);
  EXPECT_FALSE(TerrainHeightRecipe(heights.data(), 48, 48, 1));
  EXPECT_EQ(heights, std::vector<uint8_t>(48 * 48, 0));
  const GLuint texture = TerrainTextureRecipe(48, 48, 1, 1, 1, 0, 1);
  // GLU scales the mipmaps' base to a power of two.
  GLint side = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
  const std::vector<uint8_t> texels = testing::ReadTexture(texture, side, side);
  for (size_t i = 0; i < texels.size(); i += 4) ASSERT_EQ(texels[i] + texels[i + 1] + texels[i + 2], 0);
}

}  // namespace
}  // namespace glozmu
