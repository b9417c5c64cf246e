// A real OpenGL context for drawing tests: one hidden GLUT window with double buffering, depth and
// stencil, created the first time a test asks for it and kept for the whole test program.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace glozmu::testing {

constexpr int kGlWidth = 256;
constexpr int kGlHeight = 256;

// Creates the context on first use; false when there is no display to draw on.
bool EnsureGlContext();

// Tests that draw derive from this; it skips them loudly when no display is available and sets a
// known state (viewport, identity matrices, everything off) before each test.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// RGBA bytes of the back buffer's rectangle, bottom row first (as glReadPixels returns them).
std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);

// A 2D RGBA texture of that size with nearest filtering, black unless texels are given; and its
// level 0 back as RGBA bytes, bottom row first.
GLuint MakeTexture(int width, int height, const std::vector<uint8_t>& rgba = {});
std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height);

}  // namespace glozmu::testing
