/*
 * Takes one snapshot of the matrices and viewport, then projects points from that copy, so a later
 * matrix change has no effect until the snapshot is read again. The box test projects the corners
 * and counts them per side.
 */
#include "render/window_projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace glozmu {

void ReadWindowProjection(WindowProjection& view) {
  glGetDoublev(GL_MODELVIEW_MATRIX, view.modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int i = 0; i < 4; ++i) view.viewport[i] = viewport[i];
}

bool ProjectToWindow(const WindowProjection& view, const Vec3& p, double window[3]) {
  const GLint viewport[4] = {view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]};
  return gluProject(p.x, p.y, p.z, view.modelView, view.projection, viewport, &window[0], &window[1],
                    &window[2]) == GL_TRUE;
}

bool WindowPointInView(const WindowProjection& view, const double window[3]) {
  return window[0] >= 0 && window[0] < view.viewport[2] && window[1] >= 0 && window[1] < view.viewport[3] &&
         window[2] >= 0 && window[2] <= 1;
}

bool BoxOutsideView(const WindowProjection& view, const Vec3 corners[8]) {
  enum { kLeft, kRight, kBelow, kAbove, kBehind, kBeyond, kSides };
  int32_t count[kSides] = {};
  for (int i = 0; i < 8; ++i) {
    double w[3];
    if (!ProjectToWindow(view, corners[i], w)) {
      // Counting on all sides keeps this corner from deciding the result: seven corners to the
      // left plus one failure still bring kLeft to 8.
      for (int32_t& c : count) ++c;
      continue;
    }
    count[kLeft] += w[0] < 0;
    count[kRight] += w[0] >= view.viewport[2];
    count[kBelow] += w[1] < 0;
    count[kAbove] += w[1] >= view.viewport[3];
    count[kBehind] += w[2] < 0;
    count[kBeyond] += w[2] > 1;
  }
  // Four corners to the left and four to the right reach 8 on neither side; such a box may span
  // the view, so it is kept.
  for (int32_t c : count)
    if (c == 8) return true;
  return false;
}

}  // namespace glozmu
