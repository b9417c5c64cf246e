// Clears under the letterbox's scissor. Once the player has cleared the bars above and below the
// picture, nothing draws there, so they keep the values of that clear. A clear that would write
// those same values into the bars runs without the scissor: the software rasteriser fills a whole
// buffer directly but clears a scissored band by drawing a quad, at three times the cost of the
// whole fill at 1920 x 1080. The bars and the picture end as they would with the scissored clear.
// The player's window keeps no alpha, so a show clearing to transparent black leaves the bars as
// they are. A clear that would change any buffer's bars stays one scissored clear: splitting it
// into a whole clear of some buffers and a scissored one of the rest costs as much.
#pragma once

#include <GL/gl.h>

namespace glozmu {

struct LetterboxBars {
  // Each buffer's value in the bars, once a bar clear wrote all of it (write mask fully on).
  bool colourKnown = false, depthKnown = false, stencilKnown = false;
  GLfloat colour[4] = {};
  int colourChannels = 4;  // 3 when the window keeps no alpha: its clear alpha is never stored
  GLfloat depth = 0.0f;
  GLint stencil = 0;
};
extern LetterboxBars gLetterboxBars;
void ResetLetterboxBars();

// Right after the bars were cleared (all buffers) with the current clear values and write masks.
void NoteLetterboxBarsCleared();
// The bars' contents are unknown again (a new window size).
void ForgetLetterboxBars();

// glClear(mask) as the scissor has it; unscissored when the bars hold the clear value of every
// buffer in `mask`.
void ClearKeepingBars(GLbitfield mask);

}  // namespace glozmu
