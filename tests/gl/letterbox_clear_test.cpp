/*
 * Checks that a clear limited to the band between two letterbox bars ends with the same colour,
 * depth and stencil whether it runs as a scissored glClear or through ClearKeepingBars.
 * ClearAndRead plays a case one way or the other from the same starting picture, and the two
 * read-backs must match exactly. The record of the bars is global state, so each run and each test
 * resets it first. The second test looks at that record directly, with write masks partly closed.
 */
#include "gl/letterbox_clear.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "support/gl_fixture.h"

namespace glozmu::testing {
namespace {

// Bar, band and bar fill the height: 51 + 154 + 51 = 256, so the upper bar starts at y = 205.
constexpr int kBar = 51, kBand = 154;  // the letterbox of a 256-high window

// Colour, depth and stencil of the whole window.
struct Buffers {
  std::vector<uint8_t> colour;
  std::vector<uint32_t> depth;
  std::vector<uint8_t> stencil;
  bool operator==(const Buffers&) const = default;
};

Buffers ReadBuffers() {
  Buffers b;
  b.colour = ReadPixels(0, 0, kGlWidth, kGlHeight);
  b.depth.resize(size_t(kGlWidth) * kGlHeight);
  b.stencil.resize(size_t(kGlWidth) * kGlHeight);
  glReadPixels(0, 0, kGlWidth, kGlHeight, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, b.depth.data());
  glReadPixels(0, 0, kGlWidth, kGlHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, b.stencil.data());
  return b;
}

// Bars cleared as the player clears them, a picture of other values between them, then the clear
// under test with its clear values and write masks.
struct ClearCase {
  const char* name;
  GLbitfield mask;
  GLfloat colour[4];
  GLfloat depth;
  GLint stencil;
  bool colourWrites = true, depthWrites = true;
  GLuint stencilWrites = 0xff;
};

Buffers ClearAndRead(const ClearCase& c, bool keepingBars) {
  ResetLetterboxBars();
  glDisable(GL_SCISSOR_TEST);
  // The whole window first gets values unlike the bars', so whatever the clear under test leaves
  // alone in the band shows up in the read-back.
  glClearColor(0.3f, 0.6f, 0.9f, 0.5f);
  glClearDepth(0.25);
  glClearStencil(7);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  for (int y : {0, kBar + kBand}) {
    glScissor(0, y, kGlWidth, kBar);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // Has to run while all the write masks are still open, since they decide what the record takes
  // as known.
  NoteLetterboxBarsCleared();
  glScissor(0, kBar, kGlWidth, kBand);
  glClearColor(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
  glClearDepth(c.depth);
  glClearStencil(c.stencil);
  // Alpha stays writable even in the case with colour writes off, so there the clear still changes
  // the band's alpha.
  glColorMask(c.colourWrites, c.colourWrites, c.colourWrites, GL_TRUE);
  glDepthMask(c.depthWrites);
  glStencilMask(c.stencilWrites);
  if (keepingBars)
    ClearKeepingBars(c.mask);
  else
    glClear(c.mask);
  // glClear obeys the write masks, so a mask left closed here would spoil the starting picture of
  // the next run.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  glDisable(GL_SCISSOR_TEST);
  return ReadBuffers();
}

using LetterboxClear = GlTest;

TEST_F(LetterboxClear, EndsAsTheScissoredClearWouldWhateverTheValues) {
  constexpr GLbitfield kAll = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  const ClearCase cases[] = {
      {"bars' values everywhere", kAll, {0, 0, 0, 1}, 1.0f, 0},
      {"other colour, bars' depth and stencil", kAll, {0.5f, 0.25f, 1, 0}, 1.0f, 0},
      {"transparent black", GL_COLOR_BUFFER_BIT, {0, 0, 0, 0}, 1.0f, 0},
      {"other depth and stencil", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, {0, 0, 0, 1}, 0.5f, 3},
      {"stencil alone", GL_STENCIL_BUFFER_BIT, {0, 0, 0, 1}, 1.0f, 0},
      {"depth writes off", kAll, {0, 0, 0, 1}, 1.0f, 0, true, false},
      {"part of the stencil written", GL_STENCIL_BUFFER_BIT, {0, 0, 0, 1}, 1.0f, 0, true, true, 0x0f},
      {"colour writes off", GL_COLOR_BUFFER_BIT, {0, 0, 0, 1}, 1.0f, 0, false},
  };
  for (const ClearCase& c : cases) {
    const Buffers scissored = ClearAndRead(c, false);
    EXPECT_TRUE(ClearAndRead(c, true) == scissored) << c.name;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LetterboxClear, BarsClearedWithPartialWriteMasksAreNotTrusted) {
  ResetLetterboxBars();
  glDepthMask(GL_FALSE);
  glStencilMask(0x01);
  // No clear is issued: the masks in force at this call alone make depth and stencil unknown,
  // while colour stays known.
  NoteLetterboxBarsCleared();
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  EXPECT_TRUE(gLetterboxBars.colourKnown);
  EXPECT_FALSE(gLetterboxBars.depthKnown);
  EXPECT_FALSE(gLetterboxBars.stencilKnown);
  ForgetLetterboxBars();
  EXPECT_FALSE(gLetterboxBars.colourKnown);
}

}  // namespace
}  // namespace glozmu::testing
