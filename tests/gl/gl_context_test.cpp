#include <GL/gl.h>

#include "support/gl_fixture.h"

namespace glozmu::testing {
namespace {

using GlContext = GlTest;

TEST_F(GlContext, DrawsIntoTheBackBufferWithDepthAndStencil) {
  GLint depthBits = 0, stencilBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  EXPECT_GE(depthBits, 16);
  EXPECT_GE(stencilBits, 8);

  // A red quad over the left half, masked by the stencil to its lower half.
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glRectf(-1, -1, 1, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_EQUAL, 1, 0xff);
  glColor3f(1, 0, 0);
  glRectf(-1, -1, 0, 1);
  glDisable(GL_STENCIL_TEST);

  auto at = [](int x, int y) { return ReadPixels(x, y, 1, 1); };
  EXPECT_EQ(at(10, 10), (std::vector<uint8_t>{255, 0, 0, 255}));  // left, lower: drawn
  EXPECT_EQ(at(10, 200), (std::vector<uint8_t>{0, 0, 0, 255}));   // left, upper: masked
  EXPECT_EQ(at(200, 10), (std::vector<uint8_t>{0, 0, 0, 255}));   // right: never drawn
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace glozmu::testing
