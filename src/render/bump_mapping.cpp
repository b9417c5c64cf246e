#include "render/bump_mapping.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "core/rounding.h"
#include "gl/display_state.h"
#include "image/texture.h"
#include "render/mesh_drawing.h"
#include "render/refraction.h"
#include "render/texture_updates.h"

namespace glozmu {

BumpMappingState gBumpMapping;

void ResetBumpMapping() { gBumpMapping = BumpMappingState{}; }

namespace {

using D = double;

// Shifts of a frame number: always within 32 bits.
int32_t R(D x) { return RoundToInt32(x); }

bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Three averages of shifted copies, each pair drifting at its own speeds, give ripples that never
// repeat within a show.
void AnimateBumpImage(const SceneObject& o, int32_t frame) {
  const int32_t w = o.bumpImageWidth, h = o.bumpImageHeight;
  if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h) || w > 4096 || h > 4096) return;
  const size_t pixels = size_t(w) * size_t(h);
  if (o.bumpImage.size() < 4 * pixels) return;
  BumpMappingState& s = gBumpMapping;
  s.source.resize(pixels);
  s.first.resize(pixels);
  s.second.resize(pixels);
  s.result.resize(pixels);
  std::memcpy(s.source.data(), o.bumpImage.data(), 4 * pixels);
  const D f = frame;
  AverageShifted(s.source, s.source, s.first, w, h, R(f / 6), -R(f / 5), R(f / 13.5), R(f / 4));
  AverageShifted(s.source, s.source, s.second, w, h, R(f / 5), R(f / 16.5), -R(f / 4.5), R(f / 7.5));
  AverageShifted(s.first, s.second, s.result, w, h, -R(f / 7), R(f / 8.5), R(f / 9.5), -R(f / 5.5));
  UploadTextureRect(s.result.data(), w, h, GLuint(o.bumpTexture));
  if (gDisplay.caps.dot3Supported) return;
  InvertRgb(reinterpret_cast<uint8_t*>(s.result.data()), pixels);
  UploadTextureRect(s.result.data(), w, h, GLuint(o.bumpTexture2));
}

// The fog colour scaled for passes whose results are multiplied together again, and put back.
struct FogColour {
  bool on = false;
  float saved[4] = {0, 0, 0, 1};

  explicit FogColour(double scale) {
    on = glIsEnabled(GL_FOG);
    if (!on) return;
    glGetFloatv(GL_FOG_COLOR, saved);
    const float scaled[4] = {float(scale * saved[0]), float(scale * saved[1]), float(scale * saved[2]),
                             saved[3]};
    glFogfv(GL_FOG_COLOR, scaled);
  }
  void Restore() const {
    if (on) glFogfv(GL_FOG_COLOR, saved);
  }
};

// Without refraction the relief replaces what is behind; a refracting object multiplies it in.
void ReliefBlending(const SceneObject& o) {
  if (!o.refractMap) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
}

// The lit base texture over the relief, doubled by the blend.
void DrawLitBase(SceneObject& o, bool secondCoords) {
  glEnable(GL_LIGHTING);
  glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  BindTextureWithMode(GL_TEXTURE_2D, o.texture, o.textureEnvMode);
  SetTexCoordArray(o, secondCoords, false);
  DrawMeshElements(o);
}

// Height map, then the inverted height map shifted towards the light added in a second pass.
void EmbossOneUnit(SceneObject& o) {
  glDisable(GL_LIGHTING);
  ReliefBlending(o);
  BindTextureWithMode(GL_TEXTURE_2D, o.bumpTexture, GL_REPLACE);
  SetupMeshArrays(o);
  SetTexCoordArray(o, false, false);
  DrawMeshElements(o);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  BindTextureWithMode(GL_TEXTURE_2D, o.bumpTexture2, GL_REPLACE);
  SetTexCoordArray(o, true, false);
  DrawMeshElements(o);
  if (o.textureMap && !o.glossMap) {
    const FogColour fog(0.25);
    DrawLitBase(o, false);
    fog.Restore();
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Both height maps in one pass: the shifted inverse added on unit 1 (signed when the driver
// combines, so that flat ground is mid-grey).
void EmbossTwoUnits(SceneObject& o) {
  glDisable(GL_LIGHTING);
  ReliefBlending(o);
  SetupMeshArrays(o);
  SetTexCoordArray(o, false, false);
  BindTextureWithMode(GL_TEXTURE_2D, o.bumpTexture, GL_REPLACE);
  EnterUnit1();
  SetTexCoordArray(o, true, false);
  glBindTexture(GL_TEXTURE_2D, GLuint(o.bumpTexture2));
  if (!gDisplay.caps.envCombineSupported) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
  } else {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD_SIGNED_ARB);
  }
  DrawMeshElements(o);
  LeaveUnit1();
  if (o.textureMap && !o.glossMap) {
    const FogColour fog(0.5);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawLitBase(o, false);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    fog.Restore();
  } else if (o.refractMap) {
    glDisable(GL_BLEND);
  }
}

void SetCombine(GLenum function, GLenum source0, GLenum source1) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GLint(function));
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GLint(source0));
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GLint(source1));
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
}

// The combiner back to a plain modulate of the texture with what came before.
void ResetCombine(GLenum previous) {
  SetCombine(GL_MODULATE, GL_TEXTURE, previous);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Unit 0: normal map . light vector (the vertex colour, or a fixed vector slightly towards the
// viewer for refraction). Unit 1: that times the base texture, or the grabbed screen behind a
// refracting object, whose tinted offset copies are added after.
void Dot3(SceneObject& o) {
  glDisable(GL_LIGHTING);
  const FogColour fog(0.5);
  SetupMeshArrays(o);
  const bool vertexLights = !o.refractMap && o.tangents.size() >= size_t(std::max(o.vertexCount, 0));
  if (vertexLights) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, o.tangents.data());
  } else if (o.refractMap) {
    glColor4f(0.5f, 0.5f, 0.7f, 1);
  }
  SetTexCoordArray(o, o.refractMap != 0, false);
  glBindTexture(GL_TEXTURE_2D, GLuint(o.bumpTexture));
  SetCombine(GL_DOT3_RGB_EXT, GL_TEXTURE, GL_PRIMARY_COLOR_ARB);
  EnterUnit1();
  SetTexCoordArray(o, false, false);
  glBindTexture(GL_TEXTURE_2D,
                GLuint(o.refractMap ? o.refractTexture : (o.textureMap ? o.texture : o.bumpTexture)));
  SetCombine(GL_MODULATE, GL_PREVIOUS_ARB, GL_TEXTURE);
  // Averaged normals are shorter than unit length and light the relief more dimly: twice the
  // light makes up for it.
  const bool brighten = !o.bumpImage.empty();
  if (brighten) glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2);
  DrawMeshElements(o);
  if (o.refractMap) DrawRefractedCopies(o);
  ResetCombine(GL_PREVIOUS_ARB);
  if (brighten) glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1);
  LeaveUnit1();
  ResetCombine(GL_PRIMARY_COLOR_ARB);
  if (vertexLights) glDisableClientState(GL_COLOR_ARRAY);
  fog.Restore();
  if (o.refractMap && o.textureMap) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    DrawLitBase(o, true);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return;
  }
  if (o.refractMap && o.refractTextureEnvMode == GL_REPLACE) return;
  // The relief lit once more, untextured, so that the lights' colours and distances show.
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  glDepthMask(GL_FALSE);
  DrawMeshElements(o);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace

void PrepareBump(SceneObject& o, int32_t frame, int32_t lightCount, const Vec3* objectSpaceLights) {
  if (o.isDummy || !o.visible || !o.bumpMap || objectSpaceLights == nullptr) return;
  if (!o.bumpImage.empty()) AnimateBumpImage(o, frame);
  const bool dot3 = gDisplay.caps.dot3Supported;
  const int32_t count = std::clamp(lightCount, 0, kMaxSceneLights);
  size_t n = std::min({size_t(std::max(o.vertexCount, 0)), o.vertices.size(), o.normals.size()});
  n = dot3 ? std::min(n, o.tangents.size())
           : std::min({n, o.texCoords.size(), o.texCoords2.size(), o.tangents.size(), o.binormals.size()});
  const float inverseCount = count > 1 ? float(1.0 / count) : 1.0f;
  for (size_t v = 0; v < n; ++v) {
    const Vec3& p = o.vertices[v];
    Vec3 light{0, 0, 0};
    for (int32_t j = 0; j < count; ++j) {
      const Vec3& at = objectSpaceLights[j];
      Vec3 d{float(D(at.x) - p.x), float(D(at.y) - p.y), float(D(at.z) - p.z)};
      // The combiner clamps light from behind itself; embossing must leave it out.
      if (!dot3 && Vec3Dot(o.normals[v], d) <= 0) continue;
      Vec3Normalize(d);
      light = Vec3{float(D(light.x) + d.x), float(D(light.y) + d.y), float(D(light.z) + d.z)};
    }
    if (count > 1) Vec3Scale(light, inverseCount);
    if (dot3) {
      o.tangents[v] =
          Vec3{float(0.5 * (1 + D(light.x))), float(0.5 * (1 + D(light.y))), float(0.5 * (1 + D(light.z)))};
    } else {
      o.texCoords2[v] = TexCoord{float(D(o.texCoords[v].u) + 0.006 * Vec3Dot(o.tangents[v], light)),
                                 float(D(o.texCoords[v].v) + 0.006 * Vec3Dot(o.binormals[v], light))};
    }
  }
}

void DrawBumpPasses(SceneObject& o) {
  const GlCaps& caps = gDisplay.caps;
  if (caps.dot3Supported)
    Dot3(o);
  else if (caps.multitextureSupported && (caps.envCombineSupported || caps.envAddSupported))
    EmbossTwoUnits(o);
  else
    EmbossOneUnit(o);
}

}  // namespace glozmu
