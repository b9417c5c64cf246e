// Sprites drawn in a real GL context and read back; grid effects on their arrays.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "core/random.h"
#include "image/material.h"
#include "layers2d/grid_effects.h"
#include "layers2d/sprite.h"
#include "layers2d/sprite_draw.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

using testing::kGlHeight;
using testing::kGlWidth;
using testing::ReadPixels;

// Draws sprites into a GL window and checks single pixels, counts the triangles they produce, and
// checks the grid effects by the numbers they leave in a sprite's arrays. Make adds a sprite from
// the same kind of values a project line holds; a test may then change its fields, draws it and
// reads back with PixelAt or TrianglesDrawn. Sprites, materials, the random generator and the GL
// state are shared, so SetUp resets them first, and it must not touch GL when the base fixture
// could not provide a context.
class SpriteTest : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns only from that function, so it has to
    // be checked here before the GL call below.
    if (IsSkipped() || HasFatalFailure()) return;
    ResetSprites();
    ResetMaterials();
    ResetRandom();
    glColor4f(1, 1, 1, 1);
  }
  // The values are name, material, texture mode, width and height, then optionally the grid's
  // points across and down. Adding another sprite may move the stored ones, so the tests stop
  // using an earlier reference once they call Make again.
  Sprite& Make(std::vector<std::string> values) {
    AddSpriteFromValues(values, "test line");
    return gSprites.sprites.back();
  }
};

// Window coordinates count from the bottom left, as GL does; alpha is dropped.
std::array<int, 3> PixelAt(int x, int y) {
  const std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
  return {p[0], p[1], p[2]};
}
constexpr std::array<int, 3> kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST_F(SpriteTest, QuadLandsWherePositionAndSizeSayInTheSpace) {
  Sprite& s = Make({"BOX", "NONE", "MODULATE", "0.4", "0.5"});
  // The space is 1.3333 wide and 1 high, so 0.33333 / 1.3333 * 256 = 64 and 0.25 * 256 = 64. The
  // quad then spans x 25.6 to 102.4 and y 0 to 128, and the points below lie a few pixels to
  // either side of those edges.
  s.position.items[0].value = Vec3{0.33333f, 0.25f, 0};  // centre pixel (64, 64)
  DrawSpriteQuad(s, 0, false);
  // 0.4 wide is 76.8 pixels of 256 across 1.3333; 0.5 high is 128 pixels.
  for (const auto& [x, y] : {std::pair{64, 64}, std::pair{30, 4}, std::pair{98, 124}})
    EXPECT_EQ(PixelAt(x, y), kWhite) << x << "," << y;
  for (const auto& [x, y] : {std::pair{20, 64}, std::pair{108, 64}, std::pair{64, 132}})
    EXPECT_EQ(PixelAt(x, y), kBlack) << x << "," << y;
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth false leaves depth testing on";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// Texel rows: t = 0 first. Columns left to right.
GLuint FourColourTexture() {
  return testing::MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255});
}
constexpr std::array<int, 3> kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

TEST_F(SpriteTest, MirroringFlipsThePictureAndSurvivesCulling) {
  Sprite& s = Make({"PIC", "NONE", "REPLACE", "1.3333", "1"});
  s.texture = FourColourTexture();
  glEnable(GL_CULL_FACE);
  DrawSpriteQuad(s, 0, false);
  EXPECT_EQ(PixelAt(32, 32), kBlue);  // the first stored row is shown at the top
  EXPECT_EQ(PixelAt(32, 224), kRed);
  // Mirroring reverses the winding, so with culling on the quad would vanish unless the front face
  // is switched for the draw. Nothing is cleared in between: a culled quad would leave the earlier
  // blue at (32, 32). The last check makes sure the front face is set back.
  s.mirrorX = true;
  DrawSpriteQuad(s, 0, false);
  EXPECT_EQ(PixelAt(32, 32), kYellow);
  EXPECT_EQ(PixelAt(224, 224), kRed);
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CCW);
}

TEST_F(SpriteTest, TiledCopiesMirrorLikeAKaleidoscope) {
  Sprite& s = Make({"PIC", "NONE", "REPLACE", "1.3333", "1"});
  s.texture = FourColourTexture();
  // Two copies each way make each 128 pixels wide, so (160, 160) is the lower left quarter of the
  // top right copy. Unmirrored it would be blue; turned both ways it shows the opposite corner,
  // green.
  DrawSpriteTiled(s, 0, false, 2, false);
  EXPECT_EQ(PixelAt(32, 32), kBlue);     // bottom-left copy, its bottom-left quarter
  EXPECT_EQ(PixelAt(160, 160), kGreen);  // top-right copy is mirrored both ways
  EXPECT_EQ(PixelAt(160, 32), kYellow);  // bottom-right copy mirrored left-right
  EXPECT_FALSE(s.mirrorX);
}

// Triangles that reach the window while `draw` runs (OpenGL feedback).
template <typename Draw>
int TrianglesDrawn(Draw draw, size_t capacity = 4096) {
  std::vector<GLfloat> feedback(capacity);
  // The buffer has to be set before feedback mode is entered. A triangle takes 8 floats: token,
  // vertex count and three x, y pairs. The default capacity therefore holds 512 triangles, and the
  // 178802 of the largest grid need 1430416.
  glFeedbackBuffer(GLsizei(feedback.size()), GL_2D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of floats written, or a negative number on overflow;
  // the loop then does not run and the result is 0.
  const GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer too small";
  int triangles = 0;
  for (GLint i = 0; i < used;) {
    EXPECT_EQ(feedback[size_t(i)], GLfloat(GL_POLYGON_TOKEN));
    const int n = int(feedback[size_t(i) + 1]);
    i += 2 + 2 * n;
    // A polygon of n vertices counts as n - 2 triangles, so a quad counts as two.
    triangles += n - 2;
  }
  return triangles;
}

TEST_F(SpriteTest, DiscWithOnePatternIsAFanOf14AndFourFansOf5) {
  Sprite& s = Make({"DISC", "NONE", "MODULATE", "1", "0.8"});
  // A fan of v vertices is v - 2 triangles: 12 + 4 x 3.
  EXPECT_EQ(TrianglesDrawn([&] { DrawSpriteDisc(s, 10, false, 1, 0.01f, 0.2f); }), 24);
}

// Limits that only guard memory and time: above the old ones everything asked for is drawn, and a
// disc of 0 patterns (ring angles 0 / 0) draws nothing.
TEST_F(SpriteTest, PatternsAndGridsAboveTheOldLimitsDrawInFull) {
  Sprite& s = Make({"BIG", "NONE", "MODULATE", "1", "0.8", "300", "300"});
  EXPECT_EQ(s.gridWidth, 300);
  struct Case {
    const char* what;
    std::function<void()> draw;
    int triangles;
  };
  // A grid of 300 x 300 points has 299 x 299 cells of two triangles, and a disc has 24 triangles
  // per pattern, as the test above works out.
  const Case cases[] = {
      {"tiled 100", [&] { DrawSpriteTiled(s, 0, false, 100, false); }, 2 * 100 * 100},
      {"disc 0", [&] { DrawSpriteDisc(s, 10, false, 0, 0.01f, 0.2f); }, 0},
      {"disc 1100", [&] { DrawSpriteDisc(s, 10, false, 1100, 0.01f, 0.2f); }, 2 * 12 * 1100},
      {"grid 300", [&] { DrawSpriteGrid(s, 0, false); }, 2 * 299 * 299},
  };
  for (const Case& c : cases) EXPECT_EQ(TrianglesDrawn(c.draw, 2000000), c.triangles) << c.what;
}

TEST_F(SpriteTest, GridWithoutPointsDrawsThePlainQuadAndIgnoresEffects) {
  Sprite& s = Make({"FLAT", "NONE", "MODULATE", "0.5", "0.5"});
  DrawSpriteGrid(s, 0, true);
  EXPECT_EQ(PixelAt(128, 128), kWhite);
  ExplodeSprite(s, 3, 1, 0.5f, 0.5f, 1, 0, 0, 1, 1);
  EXPECT_FALSE(s.exploding);
  // One point across makes no cell, so the sprite is treated as having no grid: width 0 and empty
  // arrays.
  Sprite& small = Make({"SMALL", "NONE", "MODULATE", "0.5", "0.5", "1", "9"});
  EXPECT_EQ(small.gridWidth, 0);
  EXPECT_TRUE(small.gridColours.empty());
}

TEST_F(SpriteTest, ExplosionMovesCellsAwayFromItsCentre) {
  Sprite& s = Make({"GRID", "NONE", "MODULATE", "0.8", "0.8", "6", "6"});
  ExplodeSprite(s, 3, 0.001f, 0.5f, 0.5f, 0.5f, 0, 0, 0.9f, 0.9f);
  ASSERT_TRUE(s.exploding);
  // Six points a side make five cells, so row 4, column 4 is the last cell, diagonally opposite
  // cell 0 across the centre at 0.5, 0.5. Arrays are stored row by row with the grid's width as
  // stride.
  const Vec3 topLeft = s.gridOffsets[0], bottomRight = s.gridOffsets[4 * 6 + 4];
  EXPECT_LT(topLeft.x, 0);
  EXPECT_LT(topLeft.y, 0);
  EXPECT_GT(bottomRight.x, 0);
  EXPECT_GT(bottomRight.y, 0);
  // A second call keeps the velocities: only damping acts.
  const Vec3 v = s.gridVelocities[0];
  // The centre and strength differ from the first call and must be ignored. The last two arguments
  // are 1, so the damping changes nothing and exact equality can be asked for.
  ExplodeSprite(s, 1, 50, 0, 0, 9, 0, 0, 1, 1);
  EXPECT_EQ(s.gridVelocities[0].x, v.x);
  // Drawn as separate cells that now reach past the sprite's own rectangle.
  for (Vec3& o : s.gridOffsets) o = Vec3{o.x * 40, o.y * 40, 0};
  DrawSpriteGrid(s, 0, false);
  EXPECT_EQ(PixelAt(128, 128), kBlack);
}

TEST_F(SpriteTest, ExplosionAtTheTopLeftCellDrawsRandomVelocities) {
  Sprite& s = Make({"GRID", "NONE", "MODULATE", "1", "1", "2", "3"});
  ExplodeSprite(s, 1, 2, 0, 0, 0, 0, 0, 1, 1);
  // A cell lying on the centre has no direction to fly in, so its velocity is random. Starting the
  // generator again after the effect yields the same two numbers, x before y; this relies on the
  // reset in SetUp and on nothing else drawing a number first.
  ResetRandom();
  const double u1 = RandomReal(), u2 = RandomReal();
  EXPECT_EQ(s.gridOffsets[0].x, float((2 * u1 - 1) * 20000.0f));
  EXPECT_EQ(s.gridOffsets[0].y, float((2 * u2 - 1) * 20000.0f));
}

TEST_F(SpriteTest, ExtendedStylesWorkedValues) {
  Sprite& s = Make({"GRID", "NONE", "MODULATE", "1", "1", "5", "4"});
  GridContext context;
  context.alpha = 0.5f;
  // Style 0 spreads the picture over the grid: column / 4 across and row / 3 down for 5 x 4
  // points, so column 2 gives 0.5 and row 2 gives 2/3. The colours are white with the context's
  // alpha.
  ExtendedSpriteEffectIn(context, s, 33, 0, 0, 0, 0, 0, 0, 0, 0.1f);
  EXPECT_FLOAT_EQ(s.gridTexCoords[3 * 5 + 4][0], 1.0f);
  EXPECT_FLOAT_EQ(s.gridTexCoords[1 * 5 + 2][0], 0.5f);
  EXPECT_FLOAT_EQ(s.gridTexCoords[2 * 5 + 1][1], 2.0f / 3.0f);
  EXPECT_EQ(s.gridColours[7], (std::array<float, 4>{1, 1, 1, 0.5f}));
  context.canvasWidth = context.canvasHeight = 1024;  // a window's grab canvas: the texture limit
  context.windowWidth = 640;
  context.windowHeight = 480;
  // Style 1 covers only the part of the canvas the window fills: at the last point, 640 / 1024 =
  // 0.625 and 480 / 1024 = 0.46875.
  ExtendedSpriteEffectIn(context, s, 0, 1, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(s.gridTexCoords[19][0], 0.625f);
  EXPECT_FLOAT_EQ(s.gridTexCoords[19][1], 0.46875f);
  const auto before = s.gridTexCoords;
  // Style numbers 6 and -1 must leave the texture coordinates as they were.
  for (const int32_t style : {6, -1}) ExtendedSpriteEffectIn(context, s, 5, style, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(s.gridTexCoords, before);
  Sprite& t = Make({"TUNNEL", "NONE", "MODULATE", "1", "1", "7", "5"});
  ExtendedSpriteEffectIn(context, t, 0, 4, 0, 0, 0, 0, 0, 0, 0.1f);
  // In a grid 7 points wide, column 3 is the middle; in each row it repeats the coordinates of
  // column 2. The middle point of the middle row is black but keeps the alpha.
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(t.gridTexCoords[size_t(r * 7 + 3)], t.gridTexCoords[size_t(r * 7 + 2)]);
  EXPECT_EQ(t.gridColours[2 * 7 + 3], (std::array<float, 4>{0, 0, 0, 0.5f}));
}

}  // namespace
}  // namespace glozmu
