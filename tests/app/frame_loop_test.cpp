#include "app/frame_loop.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "app/frame_clock.h"
#include "app/program.h"
#include "app/settings.h"
#include "core/exit_actions.h"
#include "gl/display_state.h"
#include "project/band_levels.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

TEST(FrameClock, RoundsToNearestWithTiesToEven) {
  const struct {
    int64_t ms;
    int32_t frame;
  } toFrame[] = {{0, 0}, {8, 0}, {9, 1}, {25, 2}, {75, 4}, {10000, 600}, {-9, -1}};
  for (const auto& c : toFrame) EXPECT_EQ(FrameClock::Frame(c.ms), c.frame) << c.ms;
  const struct {
    int32_t frame;
    int32_t ms;
  } toMs[] = {{0, 0}, {1, 17}, {2, 33}, {3, 50}, {600, 10000}};
  for (const auto& c : toMs) EXPECT_EQ(FrameClock::Ms(c.frame), c.ms) << c.frame;
  // The music reaches a frame half a frame before the frame's own time.
  const struct {
    int32_t frame;
    int64_t firstMs;
  } reached[] = {{1, 9}, {2, 25}, {5, 76}, {600, 9992}, {-1, -24}};
  for (const auto& c : reached) EXPECT_EQ(FrameClock::FirstMs(c.frame), c.firstMs) << c.frame;
  for (int32_t frame = -1000; frame < 100000; ++frame) {
    // Seeking to a frame's time reads back as that frame.
    ASSERT_EQ(FrameClock::Frame(FrameClock::Ms(frame)), frame);
    const int64_t first = FrameClock::FirstMs(frame);
    ASSERT_EQ(FrameClock::Frame(first), frame);
    ASSERT_EQ(FrameClock::Frame(first - 1), frame - 1);
  }
}

// The percentiles come from 10 µs bins, to the bin's upper edge; slow frames land in the last bin
// instead of outside the table.
TEST(FrameStats, PercentilesOfTheDrawingTimes) {
  FrameStats stats;
  EXPECT_EQ(WorkPercentileMs(stats, 0.5), 0);
  for (int i = 0; i < 98; ++i) RecordFrameWork(stats, 0.000255);
  RecordFrameWork(stats, 0.002105);
  RecordFrameWork(stats, 5.0);
  EXPECT_NEAR(WorkPercentileMs(stats, 0.5), 0.26, 1e-9);
  EXPECT_NEAR(WorkPercentileMs(stats, 0.99), 2.11, 1e-9);
  EXPECT_NEAR(WorkPercentileMs(stats, 1.0), 100.0, 1e-9);
  RecordMusicPosition(stats, 1000);
  RecordMusicPosition(stats, 1500);
  EXPECT_EQ(stats.firstFrameMs, 1000);
  EXPECT_EQ(stats.lastFrameMs, 1500);
  EXPECT_GE(stats.lastFrameSeconds, stats.firstFrameSeconds);
}

// Each stretch counts its drawn frames, the frames passed over that fall in it (a jump across a cut
// is split between the stretches it crosses) and its slowest drawn frame; cuts may come unsorted and
// repeated, and without cuts each second is a stretch.
TEST(FrameStats, StretchesBetweenCuts) {
  FrameStats stats;
  const struct {
    int32_t frame;
    int64_t framesOn;
    double wallSeconds;
  } shown[] = {{1, 1, 0.001}, {2, 1, 0.0025}, {5, 3, 0.004}, {61, 56, 0.003}, {130, 69, 0.007}};
  for (const auto& s : shown) RecordShownFrame(stats, s.frame, s.framesOn, s.wallSeconds);
  const std::vector<int16_t> none, cuts{100, 40, 40};
  const struct {
    const std::vector<int16_t>& cuts;
    const char* lines;
  } cases[] = {
      {none,
       "glozmu: frames 1-59 (0.017-0.983 s): 3 drawn, 56 skipped, slowest 4.000 ms\n"
       "glozmu: frames 60-119 (1.000-1.983 s): 1 drawn, 59 skipped, slowest 3.000 ms\n"
       "glozmu: frames 120-130 (2.000-2.167 s): 1 drawn, 10 skipped, slowest 7.000 ms\n"},
      {cuts,
       "glozmu: frames 1-39 (0.017-0.650 s): 3 drawn, 36 skipped, slowest 4.000 ms\n"
       "glozmu: frames 40-99 (0.667-1.650 s): 1 drawn, 59 skipped, slowest 3.000 ms\n"
       "glozmu: frames 100-130 (1.667-2.167 s): 1 drawn, 30 skipped, slowest 7.000 ms\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(StretchStatsLines(stats, c.cuts), c.lines);
  EXPECT_EQ(StretchStatsLines(FrameStats{}, cuts), "");
}

TEST(FrameClock, SleepsUntilShortlyBeforeTheNextFrame) {
  // Whole milliseconds to go (the position is truncated) → microseconds to sleep before polling:
  // the last two milliseconds and the truncated one are polled, and no sleep is longer than a frame.
  const struct {
    int64_t msToGo;
    int64_t sleepUs;
  } cases[] = {{-5, 0}, {0, 0}, {1, 0}, {3, 0}, {4, 1000}, {17, 14000}, {40, 16667}};
  for (const auto& c : cases) EXPECT_EQ(SleepBeforeFrameUs(c.msToGo), c.sleepUs) << c.msToGo;
}

class SpectrumSmoothingTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSpectrumLevels(); }
};

TEST_F(SpectrumSmoothingTest, DecaysPerDrawnFrame) {
  float raw[kSpectrumBands] = {};
  raw[0] = 1.0f;
  raw[511] = 0.25f;
  SmoothSpectrum(raw);
  SmoothSpectrum(raw);
  EXPECT_EQ(gSpectrum.levels[0], float(double(1.0f) * 0.666 + 1.0f));
  EXPECT_EQ(gSpectrum.levels[511], float(double(0.25f) * 0.666 + 0.25f));
  EXPECT_EQ(gSpectrum.levels[1], 0.0f);
  SmoothSpectrum(nullptr);  // before the music starts there is nothing to read
  EXPECT_EQ(gSpectrum.levels[511], float(double(0.25f) * 0.666 + 0.25f));
}

void SayClosed() { std::fputs("closed", stderr); }

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFrameLoop(); }
};

TEST_F(KeyboardTest, OverlayToggleAndEscape) {
  const FrameLoopState& loop = gFrameLoop;
  KeyboardHandler('d', 0, 0);
  EXPECT_TRUE(loop.overlayVisible);
  EXPECT_EQ(loop.barClearFrames, 0);
  KeyboardHandler('d', 0, 0);
  EXPECT_FALSE(loop.overlayVisible);
  EXPECT_EQ(loop.barClearFrames, 4);
  for (unsigned char key : {'D', 'q', ' ', '\r'}) KeyboardHandler(key, 0, 0);
  EXPECT_FALSE(loop.overlayVisible);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ResetExitActions();
        RegisterExitAction(SayClosed);
        KeyboardHandler(27, 0, 0);
      },
      ::testing::ExitedWithCode(0), "^closed$");
}

class FrameLoopGlTest : public testing::GlTest {
 protected:
  void SetUp() override {
    testing::GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetProgram();
    ResetSettings();
    ResetFrameLoop();
    ResetDisplayState();
    // What start-up switches on and the fixture leaves alone.
    glDisable(GL_SCISSOR_TEST);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
      glDisableClientState(array);
    glDisable(GL_DITHER);
    glDisable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  }
};

TEST_F(FrameLoopGlTest, ReshapeSetsTheFixedPerspectiveAndThePictureBox) {
  gProgram.letterbox = true;
  glMatrixMode(GL_TEXTURE);
  Reshape(256, 0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[3], 1);
  Reshape(256, 256);
  EXPECT_TRUE(gFrameLoop.reshapePending);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 256);
  EXPECT_EQ(viewport[3], 256);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[1], 51);   // R(51.2)
  EXPECT_EQ(box[3], 154);  // R(153.6)
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_TEXTURE);
  // The window's own shape is not used: aspect 1.3333 whatever its size.
  GLdouble projection[16], expected[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333, 1.0, 50.0);
  glGetDoublev(GL_PROJECTION_MATRIX, expected);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(float(projection[i]), float(expected[i])) << i;
}

TEST_F(FrameLoopGlTest, BarsAreClearedAboveAndBelowThePicture) {
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  ClearLetterboxBars(testing::kGlWidth, testing::kGlHeight);
  const std::vector<uint8_t> column = testing::ReadPixels(10, 0, 1, testing::kGlHeight);
  for (int y = 0; y < testing::kGlHeight; ++y) {
    const bool bar = y < 51 || y >= 205;  // R(0.2 h) rows at the bottom, from R(0.8 h) at the top
    EXPECT_EQ(column[y * 4], bar ? 0 : 255) << y;
  }
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[1], 51);
  EXPECT_EQ(box[3], 154);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.0f);
}

TEST_F(FrameLoopGlTest, StartUpState) {
  gDisplay.caps.separateSpecularSupported = true;
  ApplyRenderState();
  ApplyGlDefaults();
  for (GLenum on : {GL_DEPTH_TEST, GL_CULL_FACE, GL_DITHER, GL_TEXTURE_2D, GL_NORMALIZE, GL_VERTEX_ARRAY,
                    GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
    EXPECT_TRUE(glIsEnabled(on)) << on;
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);
  glGetIntegerv(GL_FOG_MODE, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &value);
  EXPECT_EQ(value, GL_SEPARATE_SPECULAR_COLOR);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
}

}  // namespace
}  // namespace glozmu
