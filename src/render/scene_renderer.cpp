/*
 * Draws a frame as a fixed chain of passes over one shared OpenGL state. RenderScene sets lights,
 * fog and camera, moves lights and flexible bodies, then lets OpaquePass draw and report which
 * later passes are needed. Shadows, blended objects, particles, glows and refracting objects
 * follow over the depth the opaque objects left. One lights array, refilled by
 * ComputeObjectSpaceLights for objects that need it, goes through the passes, and EntryState puts
 * blending and colour back between draws.
 */
#include "render/scene_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/rounding.h"
#include "render/engine_globals.h"
#include "render/flex_bodies.h"
#include "render/fur_shells.h"
#include "render/lod_terrain.h"
#include "render/object_drawing.h"
#include "render/object_transforms.h"
#include "render/particle_systems.h"
#include "render/scene_lights.h"
#include "render/stencil_shadows.h"
#include "mesh/terrain_table.h"

namespace glozmu {
namespace {

using D = double;
constexpr D kPi = 3.14159265358979323846;

// Blending and colour as RenderScene found them; put back before objects that must not inherit
// what an earlier one left.
struct EntryState {
  GLboolean blend = GL_FALSE;
  float color[4] = {1, 1, 1, 1};
  GLint blendSource = GL_ONE, blendDest = GL_ZERO;

  // Depth writes, culling, fog and lighting are not covered; a pass that changes them has to set
  // them back itself.
  void Restore() const {
    glColor4f(color[0], color[1], color[2], color[3]);
    if (blend)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    glBlendFunc(GLenum(blendSource), GLenum(blendDest));
  }
};

float Clamp01(double c) { return float(c > 1 ? 1 : (c < 0 ? 0 : c)); }

// Switching every id off first keeps lights of a scene with more of them from staying on.
// Positions are left to UpdateLights, because OpenGL transforms them by the model-view matrix
// current at the call and the camera is not applied yet.
void SetupLights(const Scene& scene, int32_t frame) {
  const float ambient[4] = {scene.ambientColor[0], scene.ambientColor[1], scene.ambientColor[2], 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  for (GLenum id : gEngine.glLightIds) glDisable(id);
  const int32_t count = SceneLightCount(scene);
  if (!scene.lightingEnabled || count == 0) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  for (int32_t i = 0; i < count; ++i) {
    const SceneLight& light = scene.lights[size_t(i)];
    const GLenum id = gEngine.glLightIds[size_t(i)];
    glEnable(id);
    // The period is 2 / pulseFrequency frames. With frequency 0.05, phase 0 and amplitude 0.3,
    // frame 10 adds 0.3 and frame 30 takes 0.3 away: a channel of 0.9 becomes 1.2, clamped to 1,
    // then 0.6.
    const D swing =
        std::sin(kPi * (D(frame) + light.pulsePhase) * light.pulseFrequency) * light.pulseAmplitude;
    const float diffuse[4] = {Clamp01(light.color[0] + swing), Clamp01(light.color[1] + swing),
                              Clamp01(light.color[2] + swing), 1};
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_AMBIENT, black);
    glLightfv(id, GL_SPECULAR, white);
  }
}

void SetupFog(const Scene& scene) {
  if (!scene.fogEnabled) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  const float color[4] = {scene.fogColor[0], scene.fogColor[1], scene.fogColor[2], 1};
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_DENSITY, scene.fogDensity);
  glFogf(GL_FOG_START, scene.fogStart);
  glFogf(GL_FOG_END, scene.fogEnd);
}

void DrawTerrain(Scene& scene, int32_t frame, const EntryState& entry) {
  const int32_t index = scene.lodTerrainIndex;
  if (index < 0 || size_t(index) >= gTerrainTable.terrains.size()) return;
  // Without a camera there is no position to refine towards: nothing is drawn rather than a
  // mesh refined around a stale or made-up eye.
  const int32_t active = scene.activeCamera;
  if (active < 0 || active >= scene.cameraCount || size_t(active) >= scene.cameras.size()) return;
  DrawLodTerrain(gTerrainTable.terrains[size_t(index)], frame, scene.cameras[size_t(active)].position);
  entry.Restore();
}

void StepFlexibleObjects(Scene& scene, int32_t frame, int32_t previousFrame) {
  // Subtracting in 64 bits avoids overflow. Three elapsed frames give a dt of 0.015; ten are
  // capped at 4 and give 0.02, so a jump cannot enlarge the sub-step further. Standing still or
  // going back steps nothing.
  const int64_t steps = std::min<int64_t>(int64_t(frame) - previousFrame, 4);
  if (steps < 1) return;
  const float dt = float(D(steps) * 0.005);
  // Objects outside the view in the previous frame get 6 sub-steps instead of 20.
  for (int pass = 1; pass <= 20; ++pass)
    for (int32_t i = 0; i < SceneObjectCount(scene); ++i) {
      const SceneObject& o = scene.objects[size_t(i)];
      if (o.isDummy || !o.flex || !(o.visible || pass < 7)) continue;
      FlexStep(scene, i, 1, dt, 2);
    }
}

bool UsesLights(const SceneObject& o) { return o.bumpMap || o.toon; }

// Draws object i moved by the offset under its hierarchy (flexible objects are already in scene
// space).
void DrawPlaced(Scene& scene, int32_t i, int32_t frame, const Vec3* lights, const Vec3& offset = Vec3{}) {
  glPushMatrix();
  glTranslatef(offset.x, offset.y, offset.z);
  if (!scene.objects[size_t(i)].flex) ApplyObjectHierarchy(scene, i, frame, true, false);
  DrawObject(scene.objects[size_t(i)], scene, frame, lights);
  glPopMatrix();
}

// The object and its copies: a grid of -n ... n along each axis, box widths times the copy step
// apart, each with its own slice of a scaled texture matrix when copyTextureScale is set.
void DrawCopies(Scene& scene, int32_t i, int32_t frame, const EntryState& entry,
                Vec3 lights[kMaxSceneLights]) {
  SceneObject& o = scene.objects[size_t(i)];
  const float* range = o.copyRange;
  // Half to even turns a range of 2.5 into 2 (5 copies on that axis) and 3.5 into 4 (9 copies).
  // Range 0 still draws the object once; one that rounds below 0 leaves the loop empty.
  const int64_t nx = RoundHalfEven(D(range[0])), ny = RoundHalfEven(D(range[1])),
                nz = RoundHalfEven(D(range[2]));
  const float s = o.copyTextureScale;
  const bool textureScale = s != 0;
  if (textureScale) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // The divisor uses the unrounded range. With range 1 and texture scale 1 it gives 1/3, and the
    // translation range + x below is 0, 1 and 2, so a mesh with u from 0 to 1 gets the first,
    // second and last third of the texture.
    glScalef(float(s / (1 + 2 * D(range[0]))), float(s / (1 + 2 * D(range[1]))),
             float(s / (1 + 2 * D(range[2]))));
  }
  for (int64_t x = -nx; x <= nx; ++x)
    for (int64_t y = -ny; y <= ny; ++y)
      for (int64_t z = -nz; z <= nz; ++z) {
        // Each turn starts in texture mode. The switch to model-view must come before the lights
        // and the drawing, which push the current matrix; the turn ends back in texture mode to
        // pop this slice.
        if (textureScale) {
          glPushMatrix();
          glTranslatef(float(range[0] + D(x)), float(range[1] - D(y) + 1), float(range[2] + D(z)));
          glMatrixMode(GL_MODELVIEW);
        }
        const Vec3 &lo = o.boundingBox[0], &hi = o.boundingBox[7];
        const Vec3 offset{float((D(hi.x) - lo.x) * D(x) * o.copyStep[0]),
                          float((D(hi.y) - lo.y) * D(y) * o.copyStep[1]),
                          float((D(hi.z) - lo.z) * D(z) * o.copyStep[2])};
        if (o.bumpMap || o.toon || o.castsShadow) ComputeObjectSpaceLights(scene, i, frame, offset, lights);
        entry.Restore();
        DrawPlaced(scene, i, frame, lights, offset);
        if (textureScale) {
          glMatrixMode(GL_TEXTURE);
          glPopMatrix();
        }
      }
  if (textureScale) {
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
}

struct PassNeeds {
  bool blended = false, refract = false;
};

PassNeeds OpaquePass(Scene& scene, int32_t frame, const EntryState& entry, Vec3 lights[kMaxSceneLights]) {
  PassNeeds needs;
  for (int32_t i = 0; i < SceneObjectCount(scene); ++i) {
    const SceneObject& o = scene.objects[size_t(i)];
    if (o.blended) {
      needs.blended = true;
    } else if (o.refractMap) {
      needs.refract = true;
    } else if (!o.isDummy) {
      if (o.fur) needs.blended = true;  // the mesh now, its shells later
      DrawCopies(scene, i, frame, entry, lights);
    }
  }
  return needs;
}

void EnableSceneLighting(const Scene& scene) {
  if (scene.lightingEnabled && SceneLightCount(scene) != 0) glEnable(GL_LIGHTING);
}

// Objects are drawn in array order, not sorted by depth; with depth writes off they do not hide
// one another. Fur that is not blended already had its mesh drawn in OpaquePass and gets only its
// shells here.
void BlendedPass(Scene& scene, int32_t frame, const EntryState& entry, Vec3 lights[kMaxSceneLights]) {
  EnableSceneLighting(scene);
  const Vec3 none;
  for (int32_t i = 0; i < SceneObjectCount(scene); ++i) {
    const SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy || !(o.blended || (o.fur && o.visible))) continue;
    if (o.fur) {
      DrawFurShells(scene, i, frame, lights, entry.color);
      continue;
    }
    if (UsesLights(o)) ComputeObjectSpaceLights(scene, i, frame, none, lights);
    glColor4f(entry.color[0], entry.color[1], entry.color[2], entry.color[3]);
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(o.blendSource), GLenum(o.blendDest));
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Additive objects are never fogged: fog would brighten what lies behind them.
    if (!scene.fogEnabled || o.blendSource == GL_ONE)
      glDisable(GL_FOG);
    else
      glEnable(GL_FOG);
    DrawPlaced(scene, i, frame, lights);
  }
  // Fixed values for the passes that follow, whichever object came last. With depth writes left
  // off, a later depth clear would do nothing.
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
}

void RefractPass(Scene& scene, int32_t frame, const EntryState& entry, Vec3 lights[kMaxSceneLights]) {
  EnableSceneLighting(scene);
  const Vec3 none;
  for (int32_t i = 0; i < SceneObjectCount(scene); ++i) {
    const SceneObject& o = scene.objects[size_t(i)];
    if (!o.refractMap || o.isDummy) continue;
    if (UsesLights(o)) ComputeObjectSpaceLights(scene, i, frame, none, lights);
    entry.Restore();
    DrawPlaced(scene, i, frame, lights);
  }
  glDisable(GL_LIGHTING);
}

void StepParticles(Scene& scene, int32_t frame, int32_t previousFrame) {
  if (previousFrame >= frame) return;
  for (ParticleSystem& system : scene.particleSystems) {
    // Attaching comes before the update, so the step works with the light as UpdateLights has just
    // moved it. A system whose name matches no light is only stepped.
    for (const SceneLight& light : scene.lights)
      if (light.name == system.name) AttachParticleSystemToLight(system, light);
    UpdateParticleSystem(system, frame - previousFrame);
  }
}

}  // namespace

void ComputeObjectSpaceLights(const Scene& scene, int32_t objectIndex, int32_t frame, const Vec3& offset,
                              Vec3 lights[kMaxSceneLights]) {
  // Model-view must be the current matrix mode, as GL_MODELVIEW_MATRIX is read back after the
  // load. Starting from identity keeps the camera out of the result. OpenGL returns the matrix
  // column by column, hence the transpose.
  glPushMatrix();
  glLoadIdentity();
  ApplyObjectHierarchy(scene, objectIndex, frame, true, true);
  glTranslatef(offset.x, offset.y, offset.z);
  Mat4 m, rows;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
  glPopMatrix();
  Mat4Transpose(rows, m);
  for (int32_t j = 0; j < SceneLightCount(scene); ++j)
    Mat4TransformPoint(lights[j], scene.lights[size_t(j)].position, rows);
}

void RenderScene(Scene& scene, int32_t frame, int32_t previousFrame) {
  EntryState entry;
  entry.blend = glIsEnabled(GL_BLEND);
  glGetFloatv(GL_CURRENT_COLOR, entry.color);
  glGetIntegerv(GL_BLEND_SRC, &entry.blendSource);
  glGetIntegerv(GL_BLEND_DST, &entry.blendDest);
  const int32_t elapsed = int32_t(std::clamp<int64_t>(int64_t(frame) - previousFrame, INT32_MIN, INT32_MAX));
  SetupLights(scene, frame);
  SetupFog(scene);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ApplyCamera(scene, frame);
  glPushMatrix();
  UpdateLights(scene, frame, elapsed);
  glPopMatrix();
  DrawTerrain(scene, frame, entry);
  StepFlexibleObjects(scene, frame, previousFrame);
  Vec3 lights[kMaxSceneLights];
  const PassNeeds needs = OpaquePass(scene, frame, entry, lights);
  // Fog would tint the shadow pass's black quad, which covers the whole viewport. BlendedPass
  // turns it on again for the objects that need it.
  glDisable(GL_FOG);
  // The volumes are counted against the opaque objects' depth, and the darkening comes before the
  // blended objects so that it does not cover them.
  if (scene.shadows) DrawShadowPass(scene, frame);
  if (needs.blended) BlendedPass(scene, frame, entry, lights);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  StepParticles(scene, frame, previousFrame);
  glPushMatrix();
  DrawParticleSystems(scene);
  glPopMatrix();
  glPushMatrix();
  DrawLightGlows(scene, frame, elapsed);
  glPopMatrix();
  if (needs.refract) RefractPass(scene, frame, entry, lights);
  entry.Restore();
}

}  // namespace glozmu
