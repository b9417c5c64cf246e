/*
 * Draws fur as a stack of blended copies of an object, each larger and fainter than the one inside
 * it. Keyframed objects take an earlier pose from their tracks, while soft bodies take an earlier
 * shape from a ring of saved vertices. The size and gravity of the current shell are passed
 * through the object's own fields, and a soft body's vertices are overwritten, so the closing
 * steps have to put them back.
 */
#include "render/fur_shells.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/rounding.h"
#include "math/key_list.h"
#include "render/object_drawing.h"
#include "render/object_transforms.h"

namespace glozmu {
namespace {

using D = double;
constexpr D kPi = 3.14159265358979323846;

// The remainder of a negative index is negative in C++, hence the second round: -1 with length 5
// gives -1, then 4. The length must be above zero.
int32_t Wrap(int64_t index, int32_t length) { return int32_t(((index % length) + length) % length); }

// Shapes of another vertex count (a ring never filled) are not copied.
void CopyShape(std::vector<Vec3>& to, const std::vector<Vec3>& from) {
  if (from.size() == to.size()) to = from;
}

// Calling it a second time undoes it, which is how the object gets its own texture back.
void SwapFurTexture(SceneObject& o) {
  std::swap(o.texture, o.furTexture);
  std::swap(o.textureEnvMode, o.furTextureEnvMode);
}

// Keyframed shells: an earlier pose, moved by three quarters of the way since then so that the
// fur keeps up with the object but trails behind.
void DrawKeyframedShell(Scene& scene, int32_t i, int32_t frame, int32_t s, int32_t n, float t,
                        const Vec3* lights) {
  SceneObject& o = scene.objects[size_t(i)];
  const D lag = o.furParameters[2];
  // The sway varies the lag between about 0.5 and 1.67 times. With a sway of 1, t = 0.5 and a lag
  // of 10, frame 100 draws the pose of frame 95.
  const D sway = (1 + 0.3333 * std::cos(0.007 * kPi * (frame + 0.25 * s * lag / n))) *
                 (1 + 0.25 * std::sin(0.01 * kPi * (frame + s * lag / n)));
  const int32_t lagFrame = RoundToInt32(frame - sway * t * lag);
  // There is no pose before frame 0, so that one is used, without the catch-up shift.
  if (lagFrame < 0) {
    ApplyObjectHierarchy(scene, i, 0, true, false);
    DrawObject(o, scene, 0, lights);
    return;
  }
  Vec3 then{0, 0, 0}, now{0, 0, 0};
  EvaluateKeySpline(o.positionTrack, lagFrame, then);
  EvaluateKeySpline(o.positionTrack, frame, now);
  // Issued before the hierarchy, so the shift acts outside the object's own transform. Moving from
  // x = 10 to x = 14 shifts by 3, leaving the shell 1 behind.
  glTranslatef(float(0.75 * (D(now.x) - then.x)), float(0.75 * (D(now.y) - then.y)),
               float(0.75 * (D(now.z) - then.z)));
  ApplyObjectHierarchy(scene, i, lagFrame, true, false);
  DrawObject(o, scene, lagFrame, lights);
}

// Soft-body shells: an earlier shape from the ring, swayed about the box's maximum corner and
// grown about its centre (its vertices are in scene space, so no transform does it for them).
void DrawSoftShell(Scene& scene, int32_t i, int32_t frame, int32_t s, int32_t n, int32_t n0, int32_t ring,
                   const Vec3* lights) {
  SceneObject& o = scene.objects[size_t(i)];
  const D lag = o.furParameters[2];
  if (ring > 0) {
    // Because s / n reaches 1 whatever n is, thinning the shells keeps the full reach into the
    // past. With n0 = 20, lag = 30 and s = n = 10 the product is 10, and the sway makes it 5 to 10
    // entries.
    const int64_t k = RoundToInt32((0.75 + 0.25 * std::sin(0.006 * kPi * (frame + s * lag / n))) * s * n0 *
                                   lag / (60.0 * n));
    CopyShape(o.vertices, o.vertexFrames[size_t(Wrap(int64_t(o.furLayerIndex) - k, ring))]);
  }
  const Vec3& g = o.furGravity;
  // Without this test a zero vector would be divided by its own length.
  if (g.x != 0 || g.y != 0 || g.z != 0) {
    const Vec3& c = o.boundingBox[7];
    const D length = Vec3Length(g);
    // OpenGL applies the last call to the vertices first: corner to origin, turn, stretch, then
    // back. A length of 0.5 turns by 30 degrees.
    glTranslatef(c.x, c.y, c.z);
    glScalef(float(1 + D(g.x)), float(1 + D(g.y)), float(1 + D(g.z)));
    glRotatef(float(60 * length), float(g.x / length), float(g.y / length), float(g.z / length));
    glTranslatef(-c.x, -c.y, -c.z);
  }
  const Vec3 &lo = o.boundingBox[0], &hi = o.boundingBox[7];
  const Vec3 m{float(D(lo.x) + 0.5 * (D(hi.x) - lo.x)), float(D(lo.y) + 0.5 * (D(hi.y) - lo.y)),
               float(D(lo.z) + 0.5 * (D(hi.z) - lo.z))};
  const Vec3& grow = o.furState;
  glTranslatef(m.x, m.y, m.z);
  glScalef(float(1 + D(grow.x)), float(1 + D(grow.y)), float(1 + D(grow.z)));
  glTranslatef(-m.x, -m.y, -m.z);
  DrawObject(o, scene, frame, lights);
}

}  // namespace

void DrawFurShells(Scene& scene, int32_t objectIndex, int32_t frame, const Vec3* objectSpaceLights,
                   const float entryColor[4]) {
  if (objectIndex < 0 || size_t(objectIndex) >= scene.objects.size()) return;
  SceneObject& o = scene.objects[size_t(objectIndex)];
  SwapFurTexture(o);
  const Vec3 g0 = o.furGravity;
  const int32_t n0 = o.furLayers;
  // Twenty layers at a depth factor of 0.4 give 8 shells. At 0 none is drawn, but the ring still
  // records the shape.
  const int32_t n = std::max(0, RoundToInt32(D(n0) * o.depthFactor));
  o.furLayers = n;
  // A lag of 0 leaves a soft body without a ring: its shells all take the current shape.
  const int32_t ring = o.flex ? FurRingLength(n0, o.furParameters[2]) : 0;
  if (ring > 0) {
    // The stored index is brought into range in case the ring is now shorter.
    o.furLayerIndex = Wrap(o.furLayerIndex, ring);
    // One shape is saved per call, so the ring's ages count calls, not frames.
    o.vertexFrames[size_t(o.furLayerIndex)] = o.vertices;
    o.furLayerIndex = (o.furLayerIndex + 1) % ring;
  }
  if (scene.fogEnabled)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const D length = o.furParameters[0], tipAlpha = o.furParameters[1];
  // Shells go from the skin outwards, so that the outer ones blend over the inner.
  for (int32_t s = 1; s <= n; ++s) {
    const float t = float(D(s) / n);
    glPushMatrix();
    // Roots are darker and denser: at t = 0.5 with a tip alpha of 0.1, grey is 0.4375 and alpha
    // 0.325.
    const float grey = float(0.25 + 0.75 * D(t) * t);
    const float alpha = float((1 - tipAlpha) * (1 - D(t)) * (1 - D(t)) + tipAlpha);
    glColor4f(grey, grey, grey, alpha);
    // Scaled from the saved g0, since scaling the field itself would compound from shell to shell.
    o.furGravity = Vec3{float(D(g0.x) * t), float(D(g0.y) * t), float(D(g0.z) * t)};
    // The root spaces shells closer towards the tip: a quarter of the way through them, half the
    // length is reached.
    const float growth = float(std::sqrt(D(t)) * length);
    o.furState = Vec3{growth, growth, growth};
    if (!o.flex)
      DrawKeyframedShell(scene, objectIndex, frame, s, n, t, objectSpaceLights);
    else
      DrawSoftShell(scene, objectIndex, frame, s, n, n0, ring, objectSpaceLights);
    glPopMatrix();
  }
  // The index has moved on since the save, so the current shape lies one slot back.
  if (ring > 0) CopyShape(o.vertices, o.vertexFrames[size_t(Wrap(int64_t(o.furLayerIndex) - 1, ring))]);
  o.furLayers = n0;
  o.furGravity = g0;
  o.furState = Vec3{0, 0, 0};
  SwapFurTexture(o);
  glColor4f(entryColor[0], entryColor[1], entryColor[2], entryColor[3]);
  if (scene.lightingEnabled && scene.lightCount > 0) glEnable(GL_LIGHTING);
}

}  // namespace glozmu
