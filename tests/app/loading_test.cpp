// The loading screen drawn in a real context: clears, title and progress row.
#include "app/loading.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/program.h"
#include "core/numbers.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

using testing::kGlHeight;
using testing::kGlWidth;

TEST(LoadingVolume, FadesOverFourteenSteps) {
  const struct {
    uint32_t step;
    int32_t volume;
  } cases[] = {{0, 255}, {1, 237}, {2, 219}, {7, 128}, {13, 18}, {14, 0}, {15, 0}, {1000, 0}};
  for (const auto& c : cases) EXPECT_EQ(LoadingVolume(c.step), c.volume) << c.step;
}

TEST(StartFrame, TheCommandLineTimeInExtendedPrecision) {
  // The argument is read and multiplied in extended precision, where 1.025 s is exactly 61.5 frames
  // (ties to even: 62) while a double gives 61.49999999999999 (61), and 0.525 s lies just below 31.5
  // (31) while a double gives exactly 31.5 (32). The text 0.275 read in extended precision gives
  // exactly 16.5 (16). At or past the end, or negative, the show starts at 0.
  const struct {
    const char* seconds;
    int32_t frame;
  } cases[] = {{"2.5", 150}, {"1.025", 62}, {"0.525", 31}, {"0.275", 16},
               {"-1", 0},    {"10", 0},     {"11", 0},     {"9.99", 599}};
  for (const auto& c : cases) EXPECT_EQ(StartFrame(ParseFloat(c.seconds), 42, 600), c.frame) << c.seconds;
  EXPECT_EQ(StartFrame(std::nullopt, 42, 600), 42);
}

class LoadingScreenTest : public testing::GlTest {
 protected:
  void SetUp() override {
    testing::GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 1.3333, 1.0, 50.0);
    glMatrixMode(GL_MODELVIEW);
    // A 4 x 4 picture, white inside a black ring, so that neighbours in the row stay apart.
    std::vector<uint8_t> texels(4 * 4 * 4, 0);
    for (int y = 1; y < 3; ++y)
      for (int x = 1; x < 3; ++x)
        for (int c = 0; c < 4; ++c) texels[(y * 4 + x) * 4 + c] = 255;
    ResetLoading();
    ResetProgram();
    glDisable(GL_SCISSOR_TEST);
    gLoading.pictureTexture = testing::MakeTexture(4, 4, texels);
  }

  void TearDown() override { glDeleteTextures(1, &gLoading.pictureTexture); }
};

// Lit runs (pictures) across the row at the height of the pictures' centres, and the gaps left
// of the first and right of the last.
struct Row {
  int pictures = 0, left = -1, right = -1;
};

Row ProgressRow() {
  // The centres lie at y = -0.1 / 4 in front of the camera: row 120 of 256.
  const auto pixels = testing::ReadPixels(0, 120, kGlWidth, 1);
  Row row;
  bool lit = false;
  for (int x = 0; x < kGlWidth; ++x) {
    const bool now = pixels[x * 4 + 1] > 200;
    if (now && !lit) {
      ++row.pictures;
      if (row.left < 0) row.left = x;
    }
    if (now) row.right = kGlWidth - 1 - x;
    lit = now;
  }
  return row;
}

TEST_F(LoadingScreenTest, ProgressRowGrowsByOnePictureACallAndStaysCentred) {
  for (uint32_t step = 0; step < 6; ++step) {
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    gLoading.step = step;
    DrawLoadingScreen();
    EXPECT_EQ(gLoading.step, step + 1);
    const Row row = ProgressRow();
    EXPECT_EQ(row.pictures, int(step) + 2) << step;
    EXPECT_NEAR(row.left, row.right, 2) << step;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[1], 0.3f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
  }
}

TEST_F(LoadingScreenTest, BackgroundTitleAndLetterboxBars) {
  DrawLoadingScreen();
  // Background (0.125, 0.05, 0.05).
  auto pixel = testing::ReadPixels(250, 10, 1, 1);
  EXPECT_EQ(pixel[0], 32);
  EXPECT_EQ(pixel[1], 13);
  // The red title lies from x 0.0925 and y 0.7 upwards.
  const auto title = testing::ReadPixels(20, 175, 120, 30);
  int red = 0;
  for (size_t i = 0; i < title.size(); i += 4) red += title[i] > 200 && title[i + 1] < 120;
  EXPECT_GT(red, 20);

  gProgram.letterbox = true;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 51, kGlWidth, 154);
  DrawLoadingScreen();
  pixel = testing::ReadPixels(250, 10, 1, 1);
  EXPECT_EQ(pixel[0], 0);
  pixel = testing::ReadPixels(250, 60, 1, 1);
  EXPECT_EQ(pixel[0], 32);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
}  // namespace glozmu
