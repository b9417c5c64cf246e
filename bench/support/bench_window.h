// The GLUT window of a drawing benchmark: double-buffered RGBA with depth and stencil, of the
// size given. False (with a line on stderr) when there is no X display to open it on.
#pragma once

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "gl/window_size.h"

namespace glozmu::bench {

inline bool OpenBenchWindow(const char* name, int width, int height) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s: needs an X display (xvfb-run -a ...)\n", name);
    return false;
  }
  int argc = 1;
  char program[64];
  std::snprintf(program, sizeof program, "%s", name);
  char* argv[] = {program, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL);
  glutInitWindowSize(width, height);
  glutCreateWindow(name);
  SetWindowSize(width, height);
  return true;
}

// The whole window as viewport under a 45° perspective of the fixed 1.3333 aspect, out to 50 units;
// the model-view matrix is current (and left as it was).
inline void SetBenchPerspective(int width, int height, double nearPlane) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 1.3333, nearPlane, 50);
  glMatrixMode(GL_MODELVIEW);
}

// What the scene drawing expects on: vertex, normal and texture coordinate arrays, the depth test
// passing equal depths, and back-face culling.
inline void EnableBenchDrawing() {
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY}) glEnableClientState(array);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
}

}  // namespace glozmu::bench
