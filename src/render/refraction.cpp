#include "render/refraction.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/rounding.h"
#include "gl/display_state.h"
#include "gl/window_size.h"
#include "image/texture.h"
#include "render/mesh_drawing.h"
#include "render/texture_updates.h"
#include "render/window_projection.h"

namespace glozmu {
namespace {

using D = double;

// A corner far beyond the window stays on its side of it: window positions and the relief's reach
// are held to the int32 range before they are rounded.
D HeldToInt32Range(D x) { return std::clamp(x, D(INT32_MIN), D(INT32_MAX)); }

void ShiftCoords(SceneObject& o, D du, D dv) {
  for (TexCoord& c : o.texCoords) c = TexCoord{float(D(c.u) + du), float(D(c.v) + dv)};
}

// The canvas's own size, or the automatic canvas size when it has none (no texture yet).
void RefractCanvasSize(GLuint texture, int32_t& width, int32_t& height) {
  GLint w = 0, h = 0;
  if (texture != 0) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  }
  if (w <= 0 || h <= 0) AutomaticCanvasSize(w, h);
  width = std::max(w, 1);
  height = std::max(h, 1);
}

}  // namespace

void PrepareRefraction(SceneObject& o) {
  if (!gDisplay.caps.dot3Supported) return;
  WindowProjection view;
  ReadWindowProjection(view);
  const int32_t windowWidth = CurrentWindowWidth(), windowHeight = CurrentWindowHeight();
  // The grab canvas's size: window positions divided by it are its texture coordinates. A canvas of
  // a size of its own (not the automatic one) is mapped by that size, not left black.
  int32_t tw = 0, th = 0;
  RefractCanvasSize(GLuint(o.refractTexture), tw, th);
  const int32_t limit = std::min(4096, gDisplay.caps.maxTextureSize);
  const int32_t w = std::min({limit, windowWidth, tw}), h = std::min({limit, windowHeight, th});
  int32_t xmin = w, ymin = h, xmax = 0, ymax = 0;
  for (const Vec3& corner : o.boundingBox) {
    double window[3];
    if (!ProjectToWindow(view, corner, window) || !(window[2] > 0 && window[2] < 1)) continue;
    const int32_t x = RoundToInt32(HeldToInt32Range(window[0])),
                  y = RoundToInt32(HeldToInt32Range(window[1]));
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  // The relief may pull in the picture from beyond the object's own outline.
  const float ox = float(D(windowWidth) * o.refractStrength);
  const float oy = float(D(windowHeight) * o.refractStrength);
  const int32_t reachX = RoundToInt32(HeldToInt32Range(ox)), reachY = RoundToInt32(HeldToInt32Range(oy));
  xmin -= reachX;
  xmax += reachX;
  ymin -= reachY;
  ymax += reachY;
  xmax = std::min(xmax, w);
  ymax = std::min(ymax, h);
  xmin = std::max(xmin, 0);
  ymin = std::max(ymin, 0);
  if (xmin < xmax && ymin < ymax)
    CopyScreenToTexture(xmin, ymin, xmax - xmin, ymax - ymin, GLuint(o.refractTexture));
  o.refractOffset[0] = float(D(ox) / tw);
  o.refractOffset[1] = float(D(oy) / th);
  const size_t n = std::min({size_t(std::max(o.vertexCount, 0)), o.vertices.size(), o.texCoords.size()});
  for (size_t v = 0; v < n; ++v) {
    double window[3];
    if (ProjectToWindow(view, o.vertices[v], window))
      o.texCoords[v] = TexCoord{float(window[0] / tw), float(window[1] / th)};
    else
      o.texCoords[v] = TexCoord{0, 0};
  }
}

void DrawRefractedCopies(SceneObject& o) {
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  const D du = o.refractOffset[0], dv = o.refractOffset[1];
  // Each colour is a light vector for the DOT3 unit: the slopes facing it pull the picture from
  // that side.
  const struct {
    float r, g;
    D du, dv;
  } copies[] = {{1, 0.5f, du, 0}, {0, 0.5f, -2 * du, 0}, {0.5f, 1, du, dv}, {0.5f, 0, 0, -2 * dv}};
  for (const auto& c : copies) {
    glColor4f(c.r, c.g, 0.5f, 1);
    ShiftCoords(o, c.du, c.dv);
    SetTexCoordArray(o, false, false);
    DrawMeshElements(o);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace glozmu
