/*
 * Draws one object in up to five passes over the same mesh. PrepareObject decides whether it is
 * seen and brings its shape up to date; SetupMaterial then records the OpenGL state, which the
 * passes change freely until RestoreState puts it back. The base, environment and gloss passes
 * depend on each other: one may leave texture unit 1 active with nothing drawn yet, for the next
 * to finish. Their conditions must therefore change together.
 */
#include "render/object_drawing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>

#include "gl/display_state.h"
#include "render/bump_mapping.h"
#include "render/draw_counters.h"
#include "render/mesh_deformers.h"
#include "render/mesh_drawing.h"
#include "render/refraction.h"
#include "render/stencil_shadows.h"
#include "mesh/flex_strips.h"

namespace glozmu {
namespace {

using D = double;

// What DrawObject saves before its passes and puts back after them.
struct SavedState {
  float color[4] = {1, 1, 1, 1};
  GLboolean lighting = GL_FALSE, texture2d = GL_FALSE, blend = GL_FALSE, fog = GL_FALSE;
  GLint blendSource = GL_ONE, blendDest = GL_ZERO;
  GLboolean depthMask = GL_TRUE;
};

// Any zero among the three furState values makes this an ordinary draw, even for a fur object.
bool IsFurShell(const SceneObject& o) { return o.fur && D(o.furState.x) * o.furState.y * o.furState.z != 0; }

bool VertexFramesPlay(const SceneObject& o) { return o.vertexFrameCount != 0 && o.morphParameter > 0; }

// Stage 1; false when the object is not to be drawn.
bool PrepareObject(SceneObject& o, const Scene& scene, int32_t frame, const Vec3* lights) {
  // A shell is drawn with the shape and visibility its caller has set up, so the view test and
  // animation below must not run again.
  if (IsFurShell(o)) return o.visible != 0;
  // The view test only ever clears the flag; without this reset an object that left the view once
  // would stay hidden.
  o.visible = 1;
  Vec3 corners[8];
  if (o.boxCulling) TestObjectView(o, corners);
  if (o.castsShadow && !o.visible) {
    // Outside the view it may still throw a shadow into it: only the shadow pass uses it then.
    if (OffScreenShadowTests(o, scene, corners)) {
      // Set before animating, because AnimateVertexFrames does nothing for an invisible object. It
      // stays set although the function returns false, so the object is skipped here but counts as
      // visible afterwards.
      o.visible = 1;
      if (VertexFramesPlay(o)) AnimateVertexFrames(o, frame);
      // The volume follows the soft body's present shape, not the one it was last drawn with.
      if (o.flex) RebuildFlexGeometry(o);
      UpdateShadowFaceFlags(o, scene, lights);
    }
    return false;
  }
  if (!o.visible) return false;
  // The shape comes first: the toon coordinates and the shadow face flags below are worked out
  // from the present vertices and normals.
  if (VertexFramesPlay(o)) AnimateVertexFrames(o, frame);
  if (o.flex) RebuildFlexGeometry(o);
  if (o.bumpMap) PrepareBump(o, frame, scene.lightCount, lights);
  if (o.toon) PrepareToon(o, scene.lightCount, lights);
  if (o.refractMap) PrepareRefraction(o);
  if (o.castsShadow) {
    VisibleShadowTests(o, scene, corners);
    UpdateShadowFaceFlags(o, scene, lights);
  }
  return true;
}

// Stage 2.
SavedState SetupMaterial(const SceneObject& o) {
  SavedState saved;
  glGetFloatv(GL_CURRENT_COLOR, saved.color);
  // An ordinary object starts from white and keeps only the incoming alpha; a fur shell keeps the
  // whole colour its caller chose.
  if (!IsFurShell(o)) glColor4f(1, 1, 1, saved.color[3]);
  const float ambient[4] = {o.surfaceAmbient[0], o.surfaceAmbient[1], o.surfaceAmbient[2], 1};
  const float diffuse[4] = {o.surfaceDiffuse[0], o.surfaceDiffuse[1], o.surfaceDiffuse[2], 1};
  const float specular[4] = {o.surfaceSpecular[0], o.surfaceSpecular[1], o.surfaceSpecular[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  // Shininess 0 to 1 maps to OpenGL's exponent range of 0 to 128, so 0.5 gives 64.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, float(128 * D(o.surfaceShininess)));
  // Recorded before the next step may switch lighting off, so that RestoreState brings back the
  // caller's setting.
  saved.lighting = glIsEnabled(GL_LIGHTING);
  // Untextured and replacing materials are drawn unlit.
  if ((!o.textureMap && !o.glossMap) || o.textureEnvMode == GL_REPLACE) glDisable(GL_LIGHTING);
  saved.texture2d = glIsEnabled(GL_TEXTURE_2D);
  saved.blend = glIsEnabled(GL_BLEND);
  saved.fog = glIsEnabled(GL_FOG);
  glGetIntegerv(GL_BLEND_DST, &saved.blendDest);
  glGetIntegerv(GL_BLEND_SRC, &saved.blendSource);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthMask);
  return saved;
}

void SetEnable(GLenum cap, GLboolean on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

void DisableTexGen() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// The environment and gloss passes both ask this, and must get the same answer: the first leaves
// unit 1 active exactly when the second expects it.
bool CombinesGloss() {
  const GlCaps& caps = gDisplay.caps;
  return caps.multitextureSupported && caps.envCombineSupported;
}

// Stage 3: only a textured object without gloss map has a base pass of its own. With an
// environment map on a driver that multitextures and adds (by itself or through combine), the
// base waits for unit 1 to take the environment in the same pass; true then.
bool BasePass(SceneObject& o) {
  if (o.bumpMap) {
    DrawBumpPasses(o);
    return false;
  }
  if (!o.textureMap || o.glossMap) return false;
  BindTextureWithMode(GL_TEXTURE_2D, o.texture, o.textureEnvMode);
  if (!o.envMap) {
    DrawMeshArrays(o, false, false, true);
    return false;
  }
  // Vertices and normals are pointed once here and serve the environment pass as well, whether it
  // shares this draw or follows as a second one.
  SetupMeshArrays(o);
  SetTexCoordArray(o, false, false);
  const GlCaps& caps = gDisplay.caps;
  if (caps.multitextureSupported && (caps.envCombineSupported || caps.envAddSupported)) {
    // Nothing has been drawn at this point. The base texture waits on unit 0, and EnvironmentPass
    // must issue the draw and leave unit 1.
    EnterUnit1();
    return true;
  }
  DrawMeshElements(o);
  return false;
}

// Stage 4.
void EnvironmentPass(SceneObject& o, const SavedState& saved, bool onUnit1) {
  // Acts on the active unit, which is unit 1 when the base pass is still waiting.
  SetupEnvTexGen(o);
  const bool overBase = o.textureMap || o.bumpMap;
  if (overBase) {
    // Over a texture the environment is added, weighted by its alpha. Over bump passes the factors
    // give twice the product of both colours, so an environment value of 0.5 leaves the base
    // unchanged, lower darkens and higher brightens.
    glEnable(GL_BLEND);
    if (o.textureMap)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
  }
  BindTextureWithMode(GL_TEXTURE_2D, o.envTexture, o.envTextureEnvMode);
  if (!o.glossMap || o.textureMap) {
    if (!overBase) {
      // No earlier pass has pointed the arrays for this object, so the full setup is needed here.
      DrawMeshArrays(o, false, true, false);
    } else if (!onUnit1) {
      // A second, additive pass; fog would add its colour twice.
      glDisable(GL_FOG);
      SetTexCoordArray(o, false, false);
      DrawMeshElements(o);
    } else {
      // Base and environment go out in one draw, which is the object's first. The blending and
      // depth mask set above suit a second pass and must give way to the caller's values, or the
      // object would write no depth.
      if (!saved.blend)
        glDisable(GL_BLEND);
      else
        glBlendFunc(GLenum(saved.blendSource), GLenum(saved.blendDest));
      if (saved.depthMask) glDepthMask(GL_TRUE);
      // Both branches compute the same clamped sum: 0.6 from the base and 0.3 from the environment
      // give 0.9.
      if (gDisplay.caps.envAddSupported) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
      } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
      }
      SetTexCoordArray(o, false, false);
      DrawMeshElements(o);
      LeaveUnit1();
    }
    if (overBase) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    DisableTexGen();
    return;
  }
  // Gloss over the environment: either drawn now and blended over later, or both at once on two
  // units in the gloss pass.
  if (!o.bumpMap) SetupMeshArrays(o);
  SetTexCoordArray(o, false, false);
  if (!CombinesGloss()) {
    glDisable(GL_FOG);
    // Coordinate generation stays on after this draw; GlossPass switches it off before using the
    // object's own coordinates.
    DrawMeshElements(o);
    return;
  }
  if (o.bumpMap) glEnable(GL_LIGHTING);
  // Unit 0 now changes from environment to gloss and needs the object's own coordinates. Nothing
  // is drawn yet: GlossPass sets up the environment on unit 1 and draws both.
  DisableTexGen();
  BindTextureWithMode(GL_TEXTURE_2D, o.glossTexture, o.glossTextureEnvMode);
  EnterUnit1();
}

// Stage 5.
void GlossPass(SceneObject& o, const SavedState& saved) {
  // Runs only after EnvironmentPass has taken its gloss branch, which has pointed the arrays and,
  // on a combining driver, left unit 1 active.
  glBindTexture(GL_TEXTURE_2D, GLuint(o.glossTexture));
  if (!CombinesGloss()) {
    // The gloss texture blended over the environment-mapped object by its alpha.
    if (o.glossTextureEnvMode != 0) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, o.glossTextureEnvMode);
    DisableTexGen();
    if (o.bumpMap) glEnable(GL_LIGHTING);
    // The environment draw went without fog, so this covering pass brings it back if the caller
    // had it on.
    if (saved.fog) glEnable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    SetTexCoordArray(o, false, false);
    DrawMeshElements(o);
  } else {
    // Unit 1 mixes the environment in by the inverse of the gloss alpha.
    SetupEnvTexGen(o);
    glBindTexture(GL_TEXTURE_2D, GLuint(o.envTexture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    // The result is environment x (1 - alpha) + gloss x alpha, with alpha from unit 0: at 0.25 the
    // environment gives three quarters. The two-pass branch above blends in the same proportion.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_ONE_MINUS_SRC_ALPHA);
    SetTexCoordArray(o, false, false);
    DrawMeshElements(o);
    // These settings belong to the unit and outlast the draw, so they go back to OpenGL's defaults
    // for later users of combine mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_CONSTANT_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    LeaveUnit1();
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Stage 6: the ramp indexed by the summed diffuse light, over the environment map when there is one.
void ToonPass(SceneObject& o) {
  // PrepareToon has already put the light into the first texture coordinate, so OpenGL lighting
  // would count it twice.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_1D);
  BindTextureWithMode(GL_TEXTURE_1D, o.toonTexture, o.toonTextureEnvMode);
  if (o.envMap) {
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(o.toonBlendSource), GLenum(o.toonBlendDest));
    glColor4f(1, 1, 1, 1);
  }
  DrawMeshArrays(o, false, false, true);
  if (o.envMap) glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_1D);
}

// Stage 7: back faces as black lines leave an outline around the object.
void SilhouettePass(SceneObject& o, const SavedState& saved) {
  // Earlier passes may have left fog off; the outline should fade like the object it surrounds.
  if (saved.fog) glEnable(GL_FOG);
  glColor4f(0, 0, 0, 1);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // Culling front faces leaves the back ones, which the polygon mode below turns into lines.
  glCullFace(GL_FRONT);
  glLineWidth(float(o.silhouetteWidth));
  glPolygonMode(GL_BACK, GL_LINE);
  if (o.silhouetteSmooth) {
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  DrawMeshImmediate(o, false, false, true);
  if (o.silhouetteSmooth) {
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
  }
  // Fill mode, width 1 and back-face culling are not part of the saved state, so they are set to
  // fixed values here.
  glPolygonMode(GL_BACK, GL_FILL);
  glLineWidth(1);
  glCullFace(GL_BACK);
}

// Stage 8.
void RestoreState(const SavedState& saved) {
  // Material colours are not restored; each SetupMaterial call sets them anew.
  SetEnable(GL_LIGHTING, saved.lighting);
  SetEnable(GL_TEXTURE_2D, saved.texture2d);
  SetEnable(GL_BLEND, saved.blend);
  SetEnable(GL_FOG, saved.fog);
  glDepthMask(saved.depthMask);
  glColor4f(saved.color[0], saved.color[1], saved.color[2], saved.color[3]);
  glBlendFunc(GLenum(saved.blendSource), GLenum(saved.blendDest));
}

}  // namespace

// Projects the bounding box with the current matrices, so the object's transform must already be
// applied. The limits run from 0 to the viewport's width and height, which takes a viewport that
// starts at the window's origin.
void TestObjectView(SceneObject& o, Vec3 screenCorners[8]) {
  GLdouble modelView[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // behind, left, right, below, above, beyond
  int counters[6] = {0, 0, 0, 0, 0, 0};
  o.depthFactor = 1;
  for (int i = 0; i < 8; ++i) {
    const Vec3& c = o.boundingBox[i];
    GLdouble x = 0, y = 0, depth = 0;
    // A corner that cannot be projected counts as outside on all six sides, so it never keeps an
    // object visible that the other corners rule out.
    if (gluProject(c.x, c.y, c.z, modelView, projection, viewport, &x, &y, &depth) != GL_TRUE) {
      screenCorners[i] = Vec3{0, 0, 0};
      for (int& counter : counters) ++counter;
      continue;
    }
    screenCorners[i] = Vec3{float(x - viewport[2] / 2.0), float(y - viewport[3] / 2.0), float(depth)};
    counters[0] += depth < 0;
    counters[1] += x < 0;
    counters[2] += x >= viewport[2];
    counters[3] += y < 0;
    counters[4] += y >= viewport[3];
    counters[5] += depth > 1;
    if (depth >= 0 && depth <= 1) o.depthFactor = float(D(o.depthFactor) * depth);
  }
  // Runs from 1 near the camera to 0.25 at the far plane. Eight corners at depth 0.9 multiply to
  // 0.43 and give about 0.68; with no corner in the depth range the product stays 1 and the factor
  // is 0.25.
  o.depthFactor = float(1 - 0.75 * o.depthFactor);
  // All eight corners must lie beyond the same side. A large box whose corners fall outside on
  // different sides may still cross the view and is kept.
  if (std::any_of(std::begin(counters), std::end(counters), [](int n) { return n == 8; })) o.visible = 0;
}

// Blends two neighbouring frames linearly and loops from the last back to the first. Normals keep
// their values; the shadow face normals are refreshed for casters.
void AnimateVertexFrames(SceneObject& o, int32_t frame) {
  if (o.isDummy || !o.visible || o.vertexFrameCount <= 1 || o.morphParameter <= 0) return;
  const int64_t frames = std::min(o.vertexFrameCount, kMaxVertexFrames);
  const int64_t step = o.morphParameter;
  const int64_t period = frames * step;
  // The remainder is made positive for negative frames. With 4 frames of 10 steps, frame -3 gives
  // p = 37, hence k0 = 3, k1 = 0 and t = 0.7, seven tenths of the way from the last frame to the
  // first.
  const int64_t p = ((int64_t(frame) % period) + period) % period;
  const int64_t k0 = p / step;
  const int64_t k1 = k0 + 1 > frames - 1 ? 0 : k0 + 1;
  const float t = float(D(p % step) / D(step));
  const std::vector<Vec3>& from = o.vertexFrames[size_t(k0)];
  const std::vector<Vec3>& to = o.vertexFrames[size_t(k1)];
  const size_t n = std::min({size_t(std::max(o.vertexCount, 0)), o.vertices.size(), from.size(), to.size()});
  for (size_t v = 0; v < n; ++v)
    o.vertices[v] = Vec3{float(D(to[v].x) * t + D(from[v].x) * (1 - D(t))),
                         float(D(to[v].y) * t + D(from[v].y) * (1 - D(t))),
                         float(D(to[v].z) * t + D(from[v].z) * (1 - D(t)))};
  if (o.castsShadow) ComputeShadowFaceNormals(o);
}

// Overwrites the first texture coordinate of the object's own set and leaves the second as it is.
// Positions and lights must share the object's space.
void PrepareToon(SceneObject& o, int32_t lightCount, const Vec3* lights) {
  if (o.isDummy || !o.visible || !o.toon || lights == nullptr) return;
  const int32_t count = std::clamp(lightCount, 0, kMaxSceneLights);
  const size_t n =
      std::min({size_t(std::max(o.vertexCount, 0)), o.vertices.size(), o.normals.size(), o.texCoords.size()});
  for (size_t v = 0; v < n; ++v) {
    const Vec3& p = o.vertices[v];
    const Vec3& normal = o.normals[v];
    float u = 0;
    for (int32_t j = 0; j < count; ++j) {
      Vec3 d{float(D(lights[j].x) - p.x), float(D(lights[j].y) - p.y), float(D(lights[j].z) - p.z)};
      // Drops lights behind the surface, and also a light exactly at the vertex, before the
      // direction is normalised.
      if (Vec3Dot(normal, d) <= 0) continue;
      Vec3Normalize(d);
      // With unit normals each light adds the cosine of its angle: two lights at 60 degrees give
      // 0.5 + 0.5 = 1. The sum is not clamped and can exceed 1.
      u = float(D(u) + Vec3Dot(normal, d));
    }
    o.texCoords[v].u = u;
  }
}

void DrawObject(SceneObject& o, const Scene& scene, int32_t frame, const Vec3* objectSpaceLights) {
  if (o.isDummy) return;
  // Stands in when the caller passes no lights, so the preparation steps still receive a full
  // array, with every position at the origin.
  static const Vec3 kNoLights[kMaxSceneLights] = {};
  const Vec3* lights = objectSpaceLights != nullptr ? objectSpaceLights : kNoLights;
  // Returns before any OpenGL state is recorded or changed by the material setup.
  if (!PrepareObject(o, scene, frame, lights)) return;
  const SavedState saved = SetupMaterial(o);
  const bool onUnit1 = BasePass(o);
  if (o.envMap) EnvironmentPass(o, saved, onUnit1);
  // The same case in which EnvironmentPass leaves its work unfinished; if the two conditions
  // differed, unit 1 could stay active after the object.
  if (o.glossMap && o.envMap && !o.textureMap) GlossPass(o, saved);
  if (o.toon && !o.bumpMap && !o.textureMap && !o.glossMap) ToonPass(o);
  if (o.silhouetteWidth != 0) SilhouettePass(o, saved);
  RestoreState(saved);
  // Counts one object and its faces once, however many passes it took; a fur shell drawn through
  // here counts as another object.
  ++gDrawCounters.objectCounter;
  gDrawCounters.polygonCounter += o.faceCount;
}

}  // namespace glozmu
