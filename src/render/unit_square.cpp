/*
 * Puts an identity model-view under a 0..1 orthographic projection, so vertices are fractions of
 * the viewport; a push without its pop leaves an extra entry on both matrix stacks.
 */
#include "render/unit_square.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace glozmu {

void PushUnitSquare() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0.0, 1.0, 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void PopUnitSquare() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void DrawUnitSquare() {
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3f(0, 1, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(1, 1, 0);
  glVertex3f(1, 0, 0);
  glEnd();
}

}  // namespace glozmu
