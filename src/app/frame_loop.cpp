/*
 * Drives the program from GLUT's callbacks, which share gFrameLoop. Idle keeps asking for redraws,
 * so DisplayFrame runs over and over: during loading it does one loading step per call, afterwards
 * it waits for a frame, runs the timeline from previousFrame to currentFrame, draws the overlay or
 * clears the bars, and swaps. Reshape and KeyboardHandler leave the bar clearing to DisplayFrame
 * through a flag and a counter in the shared state.
 */
#include "app/frame_loop.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/capture.h"
#include "app/frame_clock.h"
#include "app/loading.h"
#include "app/overlay.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/show_clock.h"
#include "core/exit_actions.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "gl/letterbox_clear.h"
#include "gl/window_size.h"
#include "project/band_levels.h"
#include "render/engine_globals.h"
#include "sound/sound.h"
#include "timeline/executor.h"

namespace glozmu {
namespace {

constexpr double kNearPlane = 1.0;
constexpr double kProjectionAspect = 1.3333;  // not 4/3
// One clear reaches only the back buffer in use at that moment, so the bars are cleared on several
// drawn frames in a row.
constexpr int32_t kBarClearFrames = 4;

void RunLoadingStep() {
  // A bad number in the data ends loading with the engine's conversion error; it must not unwind
  // through GLUT.
  try {
    LoadingStep();
  } catch (const ConversionError& error) {
    std::fprintf(stderr, "glozmu: %s\n", DescribeConversionError(error).c_str());
    EndProgram(1);
  }
}

}  // namespace

FrameLoopState gFrameLoop;

void ResetFrameLoop() { gFrameLoop = FrameLoopState{}; }

void DisplayFrame() {
  FrameLoopState& loop = gFrameLoop;
  const ProgramState& program = gProgram;
  CheckTerminationRequest();
  if (gLoading.active) {
    RunLoadingStep();
    glutSwapBuffers();
    return;
  }
  const double waitStart = ThreadCpuSeconds();
  const int32_t ms = WaitForNextFrame();
  const double workStart = ThreadCpuSeconds();
  const double wallStart = MonotonicSeconds();
  // A playhead that stands still needs no new picture. The pause keeps the idle loop from
  // spinning, and the early return leaves the timeline and the counters untouched.
  if (program.debugMode && loop.previousFrame == loop.currentFrame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    glutSwapBuffers();
    return;
  }
  // The playhead can jump backwards in debug mode. From 500 back to 100, previousFrame becomes 99,
  // so the timeline still gets a forward span of one frame; at frame 0 both are 0.
  if (program.debugMode && loop.previousFrame > loop.currentFrame)
    loop.previousFrame = loop.currentFrame - 1 > 0 ? loop.currentFrame - 1 : 0;
  // Going from frame 9 to 12 gives 3, which counts as two skipped frames.
  const int64_t framesOn = int64_t(loop.currentFrame) - loop.previousFrame;
  if (framesOn > 1) loop.stats.skipped += framesOn - 1;
  // Frame 1 begins at 9 ms, so a clock read of 12 ms adds 3 to lateMs. Debug mode and capture stay
  // out of the lateness and drift figures.
  if (!program.debugMode && !program.options.capture) {
    loop.stats.lateMs += ms - FrameClock::FirstMs(loop.currentFrame);
    RecordMusicPosition(loop.stats, ms);
  }

  SmoothSpectrum(SpectrumBands());
  TimelineExecutor(loop.project, loop.currentFrame, loop.previousFrame, true, 0, 63);

  if (loop.reshapePending) {
    loop.barClearFrames = kBarClearFrames;
    loop.reshapePending = false;
  }
  const int width = glutGet(GLUT_WINDOW_WIDTH);
  const int height = glutGet(GLUT_WINDOW_HEIGHT);
  if (loop.overlayVisible) {
    DrawOverlay(ms);
  } else {
    // The start of the measurement moves along while the overlay is hidden, so the hidden time is
    // not part of the measured span.
    loop.fpsStartMs = ms;
    if (loop.barClearFrames > 0 && program.letterbox) {
      ClearLetterboxBars(width, height);
      --loop.barClearFrames;
    }
  }
  ++loop.framesDrawn;
  ++loop.stats.drawn;
  if (program.options.capture) CaptureFrame(loop.currentFrame, width, height);
  // Taken before the swap, so the swap's CPU time is left out, while the wall time recorded after
  // it includes the swap.
  const double workEnd = ThreadCpuSeconds();
  loop.stats.waitSeconds += workStart - waitStart;
  loop.stats.workSeconds += workEnd - workStart;
  RecordFrameWork(loop.stats, workEnd - workStart);
  glutSwapBuffers();
  if (!program.debugMode)
    RecordShownFrame(loop.stats, loop.currentFrame, framesOn, MonotonicSeconds() - wallStart);
  if (program.options.capture && loop.currentFrame >= loop.captureLastFrame) EndProgram(0);
}

// GL counts rows from the bottom: at height 600 the bars are rows 0-119 and 480-599, and the
// scissor box ends on the 360 rows between. The clear colour stays black afterwards.
void ClearLetterboxBars(int width, int height) {
  const int bar = RoundToInt32(0.2 * height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glScissor(0, 0, width, bar);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glScissor(0, RoundToInt32(0.8 * height), width, bar);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  NoteLetterboxBarsCleared();
  glScissor(0, bar, width, RoundToInt32(0.6 * height));
}

void Reshape(int width, int height) {
  gFrameLoop.reshapePending = true;
  ForgetLetterboxBars();
  // Gets the size as reported, before a height of 0 is raised to 1 for the viewport and the
  // scissor box.
  SetWindowSize(width, height);
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(gSettings.fieldOfView, double(gSettings.aspectFactor) * kProjectionAspect, kNearPlane,
                 gEngine.farPlane);
  if (gProgram.letterbox) glScissor(0, RoundToInt32(0.2 * height), width, RoundToInt32(0.6 * height));
  glMatrixMode(matrixMode);
}

void Idle() {
  CheckTerminationRequest();
  glutPostRedisplay();
}

void KeyboardHandler(unsigned char key, int, int) {
  FrameLoopState& loop = gFrameLoop;
  if (key == 27) EndProgram(0);
  if (key == 'd') {
    loop.overlayVisible = !loop.overlayVisible;
    // The countdown runs only on frames without the overlay, so it starts again once the overlay
    // goes away.
    if (!loop.overlayVisible) loop.barClearFrames = kBarClearFrames;
  }
}

void PrintFrameStats() {
  std::fputs(FrameStatsLine(gFrameLoop.stats).c_str(), stderr);
  std::fputs(StretchStatsLines(gFrameLoop.stats, gFrameLoop.project.markers).c_str(), stderr);
}

}  // namespace glozmu
