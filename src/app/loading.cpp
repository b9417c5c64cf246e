/*
 * Loads the show in numbered steps, one per display call, with a progress screen after each.
 * LoadingStep does the work belonging to gLoading.step, if there is any, and DrawLoadingScreen
 * draws and then advances the step. At the final step FinishLoading releases what only loading
 * needed, settles the start frame, starts the music and clears gLoading.active, after which
 * DisplayFrame runs the show.
 */
#include "app/loading.h"

#include <GL/gl.h>

#include "app/capture.h"
#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/overlay.h"
#include "app/program.h"
#include "app/show_clock.h"
#include "app/show_music.h"
#include "core/exit_actions.h"
#include "core/rounding.h"
#include "image/material.h"
#include "layers2d/sprite.h"
#include "scene/scene_sections.h"
#include "storage/memory_file.h"

namespace glozmu {
namespace {

// The loading calls that do work; the others only draw, so that the progress row moves between them.
constexpr uint32_t kMaterialsStep = 1;
constexpr uint32_t kScenesStep = 5;
constexpr uint32_t kSpritesAndPlanesStep = 9;
// Has to come before the final step, because FinishLoading reads the project's start and end
// frames.
constexpr uint32_t kProjectStep = 13;
constexpr uint32_t kFinalStep = 14;
constexpr char kScriptName[] = "scr\\script_quince.ini";
constexpr char kProjectName[] = "scr\\script.sqp";

struct LoadingText {
  const char* text;
  float x, y, scale;
  float red, green, blue;
  float lineWidth;
};

// The title twice: a wide pale pass, then a narrow red one slightly up and right.
constexpr LoadingText kLoadingTexts[] = {
    {"Quillorbit", 0.09125f, 0.6975f, 0.0004f, 0.666f, 0.666f, 0.5f, 4.0f},
    {"Quillorbit", 0.0925f, 0.7f, 0.0004f, 1.0f, 0.25f, 0.25f, 2.0f},
    {"Sorvalheim + Ozmu.", 0.0925f, 0.275f, 0.00025f, 0.666f, 0.666f, 0.5f, 1.0f},
    {"sixty frames a second, cut to the music", 0.0925f, 0.225f, 0.000225f, 0.5f, 0.5f, 0.5f, 1.0f},
};

void DrawProgressPicture(uint32_t index, uint32_t step) {
  glBindTexture(GL_TEXTURE_2D, gLoading.pictureTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Centres the row of step + 2 pictures, 0.2 apart: at step 2 the four stand at -0.3, -0.1, 0.1
  // and 0.3.
  glTranslatef(float((double(index) - double(step + 1) * 0.5) * 0.2), -0.1f, -4.0f);
  glScalef(1.75f, 2.0f, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-0.06f, 0.06f, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-0.06f, -0.06f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(0.06f, -0.06f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(0.06f, 0.06f, 0.0f);
  glEnd();
}

}  // namespace

LoadingState gLoading;

void ResetLoading() { gLoading = LoadingState{}; }

int32_t LoadingVolume(uint32_t step) {
  // Past the final step the unsigned subtraction below would wrap to a huge number.
  if (step >= kFinalStep) return 0;
  // Fades in a straight line from 255 at step 0; step 4 gives 10 × 255 / 14, about 182.
  return RoundToInt32(double(kFinalStep - step) * 255 / kFinalStep);
}

void LoadingStep() {
  const uint32_t step = gLoading.step;
  SetLoadingModuleVolume(LoadingVolume(step));
  switch (step) {
    case kMaterialsStep:
      LoadMaterials(kScriptName);
      break;
    case kScenesStep:
      LoadScenes(kScriptName);
      break;
    case kSpritesAndPlanesStep:
      LoadSpritesAndMoveLists(kScriptName);
      break;
    case kProjectStep:
      LoadSequencerProject(kProjectName, gFrameLoop.project);
      break;
    case kFinalStep:
      FinishLoading();
      break;
    default:
      break;
  }
  // Runs for steps without work too, and it is what advances gLoading.step; without it the same
  // step would run again on the next call.
  DrawLoadingScreen();
}

void DrawLoadingScreen() {
  const uint32_t step = gLoading.step;
  GLfloat clearColour[4];
  // Kept so that the engine's clear colour can be put back at the end.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  constexpr GLbitfield kAllBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  if (gProgram.letterbox) {
    // With the scissor test off the black clear covers the whole window, bars included. Once it is
    // on again, the coloured clear below fills only the scissor box.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(kAllBuffers);
    glEnable(GL_SCISSOR_TEST);
  }
  glClearColor(0.125f, 0.05f, 0.05f, 1.0f);
  glClear(kAllBuffers);

  // The text is drawn as plain lines, which a bound texture would tint; the pictures further down
  // need texturing back on.
  glDisable(GL_TEXTURE_2D);
  glColor3f(1.0f, 1.0f, 1.0f);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const LoadingText& line : kLoadingTexts) {
    glLineWidth(line.lineWidth);
    DrawText(line.text, line.x, line.y, line.scale, line.scale, line.red, line.green, line.blue);
  }

  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // Adds the pictures to the background, so their black parts leave it unchanged.
  glBlendFunc(GL_ONE, GL_ONE);
  for (uint32_t i = 0; i <= step + 1; ++i) DrawProgressPicture(i, step);

  ++gLoading.step;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

int32_t StartFrame(std::optional<long double> startSeconds, int32_t projectStart, int32_t endFrame) {
  if (!startSeconds) return projectStart;
  const int32_t frame = SecondsToFrames(*startSeconds);
  // A frame outside the show starts at 0, not at projectStart: with endFrame 5400, frame 5399
  // stands and 5400 becomes 0.
  return frame >= endFrame || frame < 0 ? 0 : frame;
}

void FinishLoading() {
  FrameLoopState& loop = gFrameLoop;
  StopLoadingModule();
  ResetMemoryFiles();
  // The last loading screen, drawn right after, binds the deleted name and shows plain quads.
  glDeleteTextures(1, &gLoading.pictureTexture);
  // Settled before the steps below, which take the current frame and the music position from it.
  loop.project.startFrame =
      StartFrame(gProgram.options.startSeconds, loop.project.startFrame, loop.project.endFrame);
  ApplyCaptureRange();
  StartMusic();
  RegisterExitAction(CloseSound);
  // Read from the project again, after the capture range has been applied.
  loop.currentFrame = loop.project.startFrame;
  loop.fpsStartMs = FrameClock::Ms(loop.project.startFrame);
  loop.statusText = "thinking!";
  // The stream must start where the picture does: start frame 90 puts it at 1500 ms. This follows
  // StartMusic, so that there is a stream to move.
  SyncStreamTo(loop.fpsStartMs);
  // The current call still draws one last loading screen; the next display call goes on to the
  // show.
  gLoading.active = false;
}

}  // namespace glozmu
