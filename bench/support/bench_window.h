// The GLUT window of a drawing benchmark: double-buffered RGBA with depth and stencil, of the
// size given. False (with a line on stderr) when there is no X display to open it on.
#pragma once

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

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
  return true;
}

}  // namespace glozmu::bench
