// Points and boxes under the current OpenGL matrices: window coordinates by gluProject, and the
// off-screen test of an eight-corner box. The matrices are read once per pass, not per point.
#pragma once

#include <cstdint>

#include "math/vector_math.h"

namespace glozmu {

struct WindowProjection {
  double modelView[16] = {};
  double projection[16] = {};
  int32_t viewport[4] = {};
};

// GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX and GL_VIEWPORT as they stand.
void ReadWindowProjection(WindowProjection& view);

// Window x, y and depth of p; false when the projection fails (a point in the eye's plane).
bool ProjectToWindow(const WindowProjection& view, const Vec3& p, double window[3]);

// Inside the viewport (0 <= x < width, 0 <= y < height) with a depth in [0, 1].
bool WindowPointInView(const WindowProjection& view, const double window[3]);

// True when all eight corners lie beyond the same side of the view: left, right, below, above,
// behind (depth < 0) or beyond (depth > 1). A corner that fails to project counts on every side.
bool BoxOutsideView(const WindowProjection& view, const Vec3 corners[8]);

}  // namespace glozmu
