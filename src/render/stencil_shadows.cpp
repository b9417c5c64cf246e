#include "render/stencil_shadows.h"

#include <GL/gl.h>

#include <algorithm>

#include "gl/letterbox_clear.h"
#include "mesh/object_preparation.h"
#include "render/object_transforms.h"
#include "render/scene_renderer.h"
#include "render/unit_square.h"

namespace glozmu {
namespace {

using D = double;

constexpr float kExtrusion = 100.0f;

// The twelve triangles of a box as corner triples, in boundingBox corner numbering.
constexpr int kBoxTriangles[12][3] = {{4, 2, 0}, {4, 6, 2}, {6, 3, 2}, {6, 7, 3}, {7, 1, 3}, {7, 5, 1},
                                      {5, 0, 1}, {5, 4, 0}, {0, 3, 1}, {0, 2, 3}, {5, 6, 4}, {5, 7, 6}};

// The segment from the screen centre on the near plane to the light's screen position crosses the
// box: the box lies between the viewer and the light.
bool BoxBetweenViewerAndLight(const Vec3 corners[8], const Vec3& light) {
  const Vec3 origin;
  for (const auto& t : kBoxTriangles) {
    float hit = 0;
    Vec3 normal;
    if (SegmentTriangleIntersect(origin, light, corners[t[0]], corners[t[1]], corners[t[2]], hit, normal,
                                 false, false))
      return true;
  }
  return false;
}

// A caster outside the view keeps a light unless its shadow cannot reach the screen: the light is
// off screen, or the box lies wholly on the far side of the screen centre from the light, or
// wholly farther out than the light, or between the viewer and the light. With the light on
// screen only boxes the projection calls off-screen while they cross the view pass (corners
// behind the eye project beyond the far side), and those may well shadow what is seen.
bool OffScreenLightKeepsFlag(const SceneLight& light, const Vec3 corners[8]) {
  if (!light.flareVisible) return false;
  const Vec3& s = light.screenPosition;
  const D reach = Vec3Length(s);
  bool farSide = true, fartherOut = true;
  for (int c = 0; c < 8; ++c) {
    farSide = farSide && Vec3Dot(s, corners[c]) <= 0;
    fartherOut = fartherOut && Vec3Length(corners[c]) >= reach;
  }
  if (farSide || fartherOut) return false;
  return !BoxBetweenViewerAndLight(corners, s);
}

// The box surrounds the screen centre and crosses the near plane: the viewer may stand inside a
// volume, where depth-pass counting inverts.
bool BoxSurroundsViewer(const Vec3 corners[8]) {
  unsigned code = 0;
  for (int c = 0; c < 8; ++c) {
    code |= corners[c].x < 0 ? 1u : 8u;
    code |= corners[c].y < 0 ? 2u : 16u;
    code |= corners[c].z < 0 ? 4u : 32u;
  }
  return code == 63;
}

uint16_t LitBit(int32_t light) { return uint16_t(1u << (15 - light)); }

bool FaceValid(const SceneObject& o, int32_t f) {
  if (f < 0 || f >= o.faceCount || size_t(f) >= o.faces.size() || size_t(f) >= o.faceFlags.size())
    return false;
  const Face& face = o.faces[size_t(f)];
  const int32_t n = int32_t(std::min<size_t>(o.vertices.size(), size_t(std::max(o.vertexCount, 0))));
  return face.a >= 0 && face.a < n && face.b >= 0 && face.b < n && face.c >= 0 && face.c < n;
}

// The side two faces share, as it runs in the lit face's winding.
void SharedSide(const SceneObject& o, const Face& lit, const Face& other, int32_t& p, int32_t& q) {
  int a = 0, b = 0;
  SharedSideCorners(o.vertices.data(), lit, other, a, b);
  if (a == 0 && b == 2) std::swap(a, b);
  p = lit[a];
  q = lit[b];
}

Vec3 Extruded(const Vec3& p, const Vec3& light) {
  Vec3 away{float(D(p.x) - light.x), float(D(p.y) - light.y), float(D(p.z) - light.z)};
  Vec3Normalize(away);
  return {float(p.x + D(kExtrusion) * away.x), float(p.y + D(kExtrusion) * away.y),
          float(p.z + D(kExtrusion) * away.z)};
}

void EmitSide(const Vec3& p, const Vec3& q, const Vec3& light) {
  const Vec3 p2 = Extruded(p, light), q2 = Extruded(q, light);
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3f(p.x, p.y, p.z);
  glVertex3f(p2.x, p2.y, p2.z);
  glVertex3f(q.x, q.y, q.z);
  glVertex3f(q2.x, q2.y, q2.z);
  glEnd();
}

void DrawVolume(const SceneObject& o, const Vec3& light, uint16_t bit) {
  const int32_t edges = int32_t(std::min<size_t>(o.edges.size(), size_t(std::max(o.edgeCount, 0))));
  for (int32_t e = 0; e < edges; ++e) {
    const Edge& edge = o.edges[size_t(e)];
    if (!FaceValid(o, edge.first)) continue;
    const Face& first = o.faces[edge.first];
    const bool firstLit = (o.faceFlags[edge.first] & bit) != 0;
    int32_t p = 0, q = 0;
    if (edge.second >= kOpenEdgeBase) {
      // No neighbour: the side from corner k to the next, reversed when the face looks away.
      const int k = edge.second - kOpenEdgeBase, k1 = (k + 1) % 3;
      p = first[firstLit ? k : k1];
      q = first[firstLit ? k1 : k];
    } else {
      if (!FaceValid(o, edge.second)) continue;
      const Face& second = o.faces[edge.second];
      const bool secondLit = (o.faceFlags[edge.second] & bit) != 0;
      if (firstLit == secondLit) continue;  // not on the silhouette
      if (firstLit)
        SharedSide(o, first, second, p, q);
      else
        SharedSide(o, second, first, p, q);
    }
    EmitSide(o.vertices[size_t(p)], o.vertices[size_t(q)], light);
  }
}

// The whole-viewport quad that darkens where the count is not zero.
void DarkenCountedPixels(float strength) {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glColor4f(0, 0, 0, strength);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_DEPTH_TEST);
  PushUnitSquare();
  DrawUnitSquare();
  PopUnitSquare();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

}  // namespace

bool OffScreenShadowTests(SceneObject& o, const Scene& scene, const Vec3 corners[8]) {
  bool any = false;
  for (int32_t j = 0; j < SceneLightCount(scene); ++j) {
    o.shadowLightFlags[j] = OffScreenLightKeepsFlag(scene.lights[size_t(j)], corners) ? 1 : 0;
    any = any || o.shadowLightFlags[j];
  }
  return any;
}

void VisibleShadowTests(SceneObject& o, const Scene& scene, const Vec3 corners[8]) {
  if (!o.boxCulling) {
    std::fill(std::begin(o.shadowLightFlags), std::end(o.shadowLightFlags), uint8_t(1));
    return;
  }
  if (BoxSurroundsViewer(corners)) {
    std::fill(std::begin(o.shadowLightFlags), std::end(o.shadowLightFlags), uint8_t(0));
    return;
  }
  for (int32_t j = 0; j < SceneLightCount(scene); ++j)
    o.shadowLightFlags[j] = BoxBetweenViewerAndLight(corners, scene.lights[size_t(j)].screenPosition) ? 0 : 1;
}

void UpdateShadowFaceFlags(SceneObject& o, const Scene& scene, const Vec3* lights) {
  if (lights == nullptr || !o.visible || o.isDummy) return;
  const int32_t faces =
      int32_t(std::min({size_t(std::max(o.faceCount, 0)), o.faceFlags.size(), o.faceNormals.size()}));
  for (int32_t j = 0; j < SceneLightCount(scene); ++j) {
    if (!o.shadowLightFlags[j]) continue;
    const uint16_t bit = LitBit(j);
    for (int32_t f = 0; f < faces; ++f) {
      if (!FaceValid(o, f)) continue;
      const Vec3& p = o.vertices[size_t(o.faces[size_t(f)].a)];
      const Vec3 toLight{float(D(lights[j].x) - p.x), float(D(lights[j].y) - p.y),
                         float(D(lights[j].z) - p.z)};
      uint16_t& flags = o.faceFlags[size_t(f)];
      flags =
          Vec3Dot(o.faceNormals[size_t(f)], toLight) >= 0 ? uint16_t(flags | bit) : uint16_t(flags & ~bit);
    }
  }
}

void DrawShadowVolumes(const Scene& scene, const SceneObject& o, const Vec3* lights, int32_t lightIndex) {
  if (!o.visible || o.isDummy || lights == nullptr) return;
  const int32_t count = SceneLightCount(scene);
  const int32_t first = lightIndex < 0 ? 0 : lightIndex,
                end = lightIndex < 0 ? count : std::min(lightIndex + 1, count);
  for (int32_t j = first; j < end; ++j)
    if (o.shadowLightFlags[j]) DrawVolume(o, lights[j], LitBit(j));
}

void CountShadowVolumes(Scene& scene, int32_t i, int32_t frame, int32_t lightIndex) {
  Vec3 lights[kMaxSceneLights];
  ComputeObjectSpaceLights(scene, i, frame, Vec3{}, lights);
  const SceneObject& o = scene.objects[size_t(i)];
  glPushMatrix();
  ApplyObjectHierarchy(scene, i, frame, true, false);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  DrawShadowVolumes(scene, o, lights, lightIndex);
  glFrontFace(GL_CW);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  DrawShadowVolumes(scene, o, lights, lightIndex);
  glFrontFace(GL_CCW);
  glPopMatrix();
}

void DrawShadowPass(Scene& scene, int32_t frame) {
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(~0u);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  const bool perLight = scene.additiveShadows != 0;
  const int32_t passes = perLight ? SceneLightCount(scene) : 1;
  for (int32_t pass = 0; pass < passes; ++pass) {
    if (pass > 0) ClearKeepingBars(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    for (int32_t i = 0; i < SceneObjectCount(scene); ++i) {
      const SceneObject& o = scene.objects[size_t(i)];
      if (o.castsShadow && o.visible && !o.isDummy) CountShadowVolumes(scene, i, frame, perLight ? pass : -1);
    }
    DarkenCountedPixels(scene.shadowStrength);
  }
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  // Off, whatever a stencil clip left on: what is drawn after the shadows is never masked by
  // their counts.
  glDisable(GL_STENCIL_TEST);
}

}  // namespace glozmu
