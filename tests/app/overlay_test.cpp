// The statistics overlay in a real context (256 x 256 hidden window).
#include "app/overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/frame_loop.h"
#include "app/program.h"
#include "app/show_music.h"
#include "render/draw_counters.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

using testing::kGlWidth;

class OverlayTest : public testing::GlTest {
 protected:
  void SetUp() override {
    testing::GlTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
    // here before anything touches OpenGL.
    if (IsSkipped() || HasFatalFailure()) return;
    ResetProgram();
    ResetFrameLoop();
    ResetShowMusic();
    ResetDrawCounters();
    glDisable(GL_SCISSOR_TEST);
  }

  // The overlay's text rows between y0 and y1 (fractions of the window).
  std::vector<uint8_t> Band(float y0, float y1) {
    // Both ends truncate to whole rows, counted from the bottom: 0.01 to 0.03 gives rows 2 to 6.
    const int from = int(y0 * 256), to = int(y1 * 256);
    return testing::ReadPixels(0, from, kGlWidth, to - from);
  }
};

// Looks at green only, because the red background has none: red alone never counts as text, while
// white strokes do.
bool HasText(const std::vector<uint8_t>& band) {
  for (size_t i = 0; i < band.size(); i += 4)
    if (band[i + 1] > 100) return true;
  return false;
}

TEST_F(OverlayTest, ShowsItsLinesInTheLowerBarAndZeroesTheCounters) {
  gProgram.letterbox = true;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 256, 256);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The box is now the picture, rows 51 to 204. Clearing the lower bar therefore needs a different
  // box, and the checks at the end require this one back.
  glScissor(0, 51, 256, 154);
  gDrawCounters.objectCounter = 3;
  gDrawCounters.polygonCounter = 1200;
  gDrawCounters.particleSystemCounter = 2;
  gFrameLoop.statusText = "thinking!";
  DrawOverlay(5000);
  // The rows from 0.21 up start at row 53, above the bar, so those lines stand on the red picture.
  for (const float y : {0.01f, 0.05f, 0.09f, 0.13f, 0.17f, 0.21f, 0.25f, 0.29f})
    EXPECT_TRUE(HasText(Band(y, y + 0.02f))) << y;
  EXPECT_FALSE(HasText(Band(0.33f, 0.8f)));
  // The lower bar is cleared black, the picture and the upper bar are left.
  EXPECT_EQ(testing::ReadPixels(250, 30, 1, 1)[0], 0);
  EXPECT_EQ(testing::ReadPixels(250, 100, 1, 1)[0], 255);
  EXPECT_EQ(testing::ReadPixels(250, 240, 1, 1)[0], 255);
  EXPECT_EQ(gDrawCounters.objectCounter, 0);
  EXPECT_EQ(gDrawCounters.polygonCounter, 0);
  EXPECT_EQ(gDrawCounters.particleSystemCounter, 0);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[1], 51);
  EXPECT_EQ(box[3], 154);
}

TEST_F(OverlayTest, FrameRateTexts) {
  // The average line reads "avfps" + "thinking!" at the start time and the rate after it.
  const struct {
    int32_t startFrame, framesDrawn, ms;
    const char* text;
  } cases[] = {{60, 10, 1000, "avfpsthinking!"}, {0, 30, 1000, "avfps30.00"}, {0, 2, 3, "avfps666.67"}};
  // At 60 frames a second, start frame 60 is 1000 ms: no time has passed in the first case, so
  // there is no rate to show. The others give 30 frames in 1000 ms and 2 in 3 ms, or 666.67.
  FrameLoopState& loop = gFrameLoop;
  for (const auto& c : cases) {
    loop.project.startFrame = c.startFrame;
    loop.framesDrawn = c.framesDrawn;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawOverlay(c.ms);
    const auto shown = Band(0.0f, 0.04f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The reference text needs the same smoothing and blending as the overlay's, since the bands
    // are compared byte for byte.
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawText(c.text, 0.01f, 0.01f, 0.00018f, 0.00018f, 1, 1, 1);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    EXPECT_EQ(shown, Band(0.0f, 0.04f)) << c.text;
  }
  // The current rate is measured about once a second.
  loop.fpsStartMs = 0;
  loop.fpsFrames = 59;
  loop.statusText = "thinking!";
  // This call counts frame 60, but exactly 1000 ms is not yet enough to measure.
  DrawOverlay(1000);
  EXPECT_EQ(loop.statusText, "thinking!");
  EXPECT_EQ(loop.fpsFrames, 60);
  // Frame 61 at 1001 ms gives 61 * 1000 / 1001 = 60.94, and a new count starts from there.
  DrawOverlay(1001);
  EXPECT_EQ(loop.statusText, "60.94");
  EXPECT_EQ(loop.fpsStartMs, 1001);
  EXPECT_EQ(loop.fpsFrames, 0);
}

TEST_F(OverlayTest, TextLeavesTheCallersStateAsItWas) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  // Not the default matrix mode, so a DrawText that simply left GL_MODELVIEW behind would fail.
  glMatrixMode(GL_TEXTURE);
  glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
  DrawText("x", 0.5f, 0.5f, 0.001f, 0.001f, 1, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_TEXTURE);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // 0.125 is exact in binary, so equality needs no tolerance.
  EXPECT_EQ(colour[3], 0.125f);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace
}  // namespace glozmu
