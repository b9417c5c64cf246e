/*
 * Remembers which values the last clear of the bars left in each buffer and compares them with the
 * clear values in force at a later clear. NoteLetterboxBarsCleared fills gLetterboxBars,
 * ForgetLetterboxBars drops its known flags, and ClearKeepingBars reads it to decide whether the
 * scissor can be lifted. The values are read from GL state, so a caller sets its clear values
 * before calling.
 */
#include "gl/letterbox_clear.h"

#include <algorithm>

namespace glozmu {

namespace {

// Whether every buffer in `mask` has its clear value in the bars already.
bool BarsHoldClearValues(GLbitfield mask) {
  const LetterboxBars& bars = gLetterboxBars;
  if (((mask & GL_COLOR_BUFFER_BIT) && !bars.colourKnown) ||
      ((mask & GL_DEPTH_BUFFER_BIT) && !bars.depthKnown) ||
      ((mask & GL_STENCIL_BUFFER_BIT) && !bars.stencilKnown))
    return false;
  if (mask & GL_COLOR_BUFFER_BIT) {
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    // With three channels the alpha is left out, so a clear to (0, 0, 0, 0) matches bars cleared
    // to (0, 0, 0, 1).
    if (!std::equal(colour, colour + bars.colourChannels, bars.colour)) return false;
  }
  if (mask & GL_DEPTH_BUFFER_BIT) {
    GLfloat depth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    if (depth != bars.depth) return false;
  }
  if (mask & GL_STENCIL_BUFFER_BIT) {
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    if (stencil != bars.stencil) return false;
  }
  return true;
}

}  // namespace

LetterboxBars gLetterboxBars;

void ResetLetterboxBars() { gLetterboxBars = LetterboxBars{}; }

void NoteLetterboxBarsCleared() {
  LetterboxBars& bars = gLetterboxBars;
  GLboolean colourMask[4], depthMask = GL_FALSE;
  GLint stencilMask = 0, stencilBits = 0;
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  if (std::all_of(colourMask, colourMask + 4, [](GLboolean on) { return on == GL_TRUE; })) {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, bars.colour);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    bars.colourChannels = alphaBits > 0 ? 4 : 3;
    bars.colourKnown = true;
  }
  if (depthMask == GL_TRUE) {
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &bars.depth);
    bars.depthKnown = true;
  }
  // Eight stencil bits give 255. From 31 bits on the shift would overflow a signed int, so all
  // bits are set directly.
  const GLint allStencil = stencilBits >= 31 ? ~0 : (1 << stencilBits) - 1;
  if ((stencilMask & allStencil) == allStencil) {
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &bars.stencil);
    bars.stencilKnown = true;
  }
}

void ForgetLetterboxBars() {
  LetterboxBars& bars = gLetterboxBars;
  bars.colourKnown = bars.depthKnown = bars.stencilKnown = false;
}

void ClearKeepingBars(GLbitfield mask) {
  // With the scissor test already off, a plain glClear covers the bars too, and the test must not
  // be switched on afterwards.
  if (!BarsHoldClearValues(mask) || !glIsEnabled(GL_SCISSOR_TEST)) return glClear(mask);
  glDisable(GL_SCISSOR_TEST);
  glClear(mask);
  glEnable(GL_SCISSOR_TEST);
}

}  // namespace glozmu
