/*
 * Draws stroke text and the statistics lines in unit-square coordinates. Each line goes through
 * DrawText, which puts back the state it changes, while DrawOverlay switches smoothing, blending
 * and the scissor test around all of them. The frame counts live in the frame loop's state and
 * build up from one overlay to the next.
 */
#include "app/overlay.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <string>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/program.h"
#include "app/show_music.h"
#include "core/rounding.h"
#include "gl/display_state.h"
#include "gl/letterbox_clear.h"
#include "mesh/scene_table.h"
#include "render/draw_counters.h"
#include "render/unit_square.h"

namespace glozmu {
namespace {

// GLUT's Roman stroke glyphs span about 152 units from descender to ascender, so a line takes
// about 0.027 of the height and fits the 0.04 spacing used below.
constexpr float kOverlayScale = 0.00018f;

std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void OverlayLine(float y, const std::string& text) {
  DrawText(text, 0.01f, y, kOverlayScale, kOverlayScale, 1.0f, 1.0f, 1.0f);
}

// The line, then the counter starts again.
void CounterLine(float y, const char* label, int32_t& counter) {
  OverlayLine(y, label + std::to_string(counter));
  counter = 0;
}

}  // namespace

void DrawText(std::string_view text, float x, float y, float scaleX, float scaleY, float red, float green,
              float blue) {
  const GLboolean lighting = glIsEnabled(GL_LIGHTING);
  const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);

  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glColor3f(red, green, blue);
  PushUnitSquare();
  glTranslatef(x, y, 0.0f);
  glScalef(scaleX, scaleY, 1.0f);
  // The cast keeps bytes above 127 from reaching GLUT as negative character codes.
  for (const char c : text) glutStrokeCharacter(GLUT_STROKE_ROMAN, static_cast<unsigned char>(c));
  PopUnitSquare();

  glColor4fv(colour);
  glMatrixMode(static_cast<GLenum>(matrixMode));
  if (lighting) glEnable(GL_LIGHTING);
  if (texturing) glEnable(GL_TEXTURE_2D);
}

void DrawOverlay(int32_t ms) {
  FrameLoopState& loop = gFrameLoop;
  const int width = glutGet(GLUT_WINDOW_WIDTH);
  const int height = glutGet(GLUT_WINDOW_HEIGHT);
  const int bar = RoundToInt32(0.2 * height);
  ForgetLetterboxBars();  // the text goes into the bars
  // With a height of 600 the bar is 120 pixels and the picture above it 360. The scissor box is
  // set back to the picture before the test goes off, so that enabling the test at the end is
  // enough to confine later drawing again.
  if (gProgram.letterbox) {
    glScissor(0, 0, width, bar);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glScissor(0, bar, width, RoundToInt32(0.6 * height));
    glDisable(GL_SCISSOR_TEST);
  }
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  OverlayLine(0.29f, "time" + std::to_string(ms) + "/" + std::to_string(gShowMusic.streamLengthMs));
  OverlayLine(0.25f, "scenes" + std::to_string(SceneCount()));
  OverlayLine(0.21f, "maxtexsize" + std::to_string(gDisplay.caps.maxTextureSize));
  CounterLine(0.17f, "objpolys", gDrawCounters.polygonCounter);
  CounterLine(0.13f, "parsys", gDrawCounters.particleSystemCounter);
  CounterLine(0.09f, "objs", gDrawCounters.objectCounter);

  const int64_t elapsed = int64_t(ms) - FrameClock::Ms(loop.project.startFrame);
  OverlayLine(0.01f, "avfps" + (elapsed != 0 ? TwoDecimals(double(loop.framesDrawn) * 1000 / double(elapsed))
                                             : std::string("thinking!")));
  ++loop.fpsFrames;
  // The rate is renewed only after more than a second: 61 frames in 1017 ms give 59.98. Until then
  // the previous text stays on screen.
  if (int64_t(loop.fpsStartMs) + 1000 < ms && ms != loop.fpsStartMs) {
    loop.statusText = TwoDecimals(double(loop.fpsFrames) * 1000 / double(int64_t(ms) - loop.fpsStartMs));
    loop.fpsStartMs = ms;
    loop.fpsFrames = 0;
  }
  OverlayLine(0.05f, "fps" + loop.statusText);

  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  if (gProgram.letterbox) glEnable(GL_SCISSOR_TEST);
}

}  // namespace glozmu
