// Render tests' view: the scene's camera at (0, -10, 0) looking at the origin, z up, under an
// orthographic projection of 8 x 8 units over the 256 x 256 test window (32 pixels a unit, world x
// to the right, world z up, the origin at the window's centre). Depth runs from the camera over
// 0.1 .. 20 units.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "mesh/scene_records.h"
#include "support/gl_fixture.h"

namespace glozmu::testing {

constexpr float kPixelsPerUnit = 32.0f;

inline void AddViewCamera(Scene& scene) {
  SceneCamera camera;
  camera.position = {0, -10, 0};
  camera.target = {0, 0, 0};
  scene.cameras.push_back(camera);
  scene.cameraCount = int32_t(scene.cameras.size());
  scene.activeCamera = 0;
}

inline void SetViewMatrices() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-4, 4, -4, 4, 0.1, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, -10, 0, 0, 0, 0, 0, 0, 1);
}

// Window column and row of a scene point at y = 0.
inline int WindowX(float x) { return int(kGlWidth / 2 + x * kPixelsPerUnit); }
inline int WindowY(float z) { return int(kGlHeight / 2 + z * kPixelsPerUnit); }

// Pixels with some red along the window row through scene height z.
inline int LitWidth(float z) {
  const auto row = ReadPixels(0, WindowY(z), kGlWidth, 1);
  int lit = 0;
  for (int x = 0; x < kGlWidth; ++x) lit += row[size_t(4 * x)] > 0;
  return lit;
}

// How the particle and glow passes leave the state: lighting on, culling on, blending off,
// depth writes on.
inline void ExpectStateAfterEffects() {
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(depthMask);
}

// The red channel of one back-buffer pixel.
inline int RedAt(int x, int y) { return ReadPixels(x, y, 1, 1)[0]; }

}  // namespace glozmu::testing
