#include "app/loading.h"

#include <GL/gl.h>

#include "app/frame_loop.h"
#include "app/overlay.h"
#include "app/program.h"
#include "core/exit_actions.h"
#include "core/rounding.h"
#include "image/material.h"
#include "scene/scene_sections.h"
#include "storage/memory_file.h"

namespace glozmu {
namespace {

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
  glBindTexture(GL_TEXTURE_2D, loadingTextures[0]);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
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

int32_t LoadingVolume(uint32_t step) {
  if (step >= kFinalStep) return 0;
  return static_cast<int32_t>(RoundHalfEven(double(kFinalStep - step) * 255 / kFinalStep));
}

void LoadingStep() {
  const uint32_t step = loadingStep;
  SetLoadingModuleVolume(LoadingVolume(step));
  // Step 9 (sprites and pixel planes) loads what its module defines.
  switch (step) {
    case 1:
      LoadMaterials(kScriptName);
      break;
    case 5:
      LoadScenes(kScriptName);
      break;
    case 13:
      LoadSequencerProject(kProjectName, showProject);
      break;
    case kFinalStep:
      FinishLoading();
      break;
    default:
      break;
  }
  DrawLoadingScreen();
}

void DrawLoadingScreen() {
  const uint32_t step = loadingStep;
  GLfloat clearColour[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  constexpr GLbitfield kAllBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  if (letterbox) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(kAllBuffers);
    glEnable(GL_SCISSOR_TEST);
  }
  glClearColor(0.125f, 0.05f, 0.05f, 1.0f);
  glClear(kAllBuffers);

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
  glBlendFunc(GL_ONE, GL_ONE);
  for (uint32_t i = 0; i <= step + 1; ++i) DrawProgressPicture(i, step);

  ++loadingStep;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

void FinishLoading() {
  StopLoadingModule();
  FreeMemoryFiles();
  // The last loading screen, drawn right after, binds the deleted name and shows plain quads.
  glDeleteTextures(1, &loadingTextures[0]);
  if (runOptions.startSeconds) {
    showProject.startFrame = SecondsToFrames(*runOptions.startSeconds);
    if (showProject.startFrame >= showProject.endFrame || showProject.startFrame < 0)
      showProject.startFrame = 0;
  }
  ApplyCaptureRange();
  StartMusic();
  RegisterExitAction(CloseSound);
  currentFrame = showProject.startFrame;
  fpsStartMs = FrameClock::Ms(showProject.startFrame);
  statusText = "thinking!";
  SyncStreamTo(fpsStartMs);
  loadingActive = false;
}

}  // namespace glozmu
