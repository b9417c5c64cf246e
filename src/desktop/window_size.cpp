/*
 * Asks GLUT on each call instead of keeping the size.
 */
#include "desktop/window_size.h"

#include <GL/freeglut.h>

namespace glozmu {

int32_t CurrentWindowWidth() { return glutGet(GLUT_WINDOW_WIDTH); }
int32_t CurrentWindowHeight() { return glutGet(GLUT_WINDOW_HEIGHT); }

}  // namespace glozmu
