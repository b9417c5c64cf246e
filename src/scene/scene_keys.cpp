/*
 * Turns script lines into changes to scenes, objects, lights and particle systems. The three entry
 * points hand a key and its values to ApplyKey, which searches a table of rows and calls the
 * function of the one that fits. Materials are looked up by name at that moment and their texture
 * numbers copied, so they must already be in the material table. Scene lines act on the last scene
 * of the global table, while light lines depend on the pattern and pulse counter that an earlier
 * line left in the parser.
 */
#include "scene/scene_keys.h"

#include <algorithm>
#include <cstdio>

#include "core/numbers.h"
#include "core/rounding.h"
#include "core/short_string.h"
#include "core/warnings.h"
#include "gl/display_state.h"
#include "gl/window_size.h"
#include "hwl/hwl_image.h"
#include "image/material.h"
#include "image/texture.h"
#include "mesh/flex_strips.h"
#include "mesh/load_3ds.h"
#include "mesh/particle_setup.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "scene/scene_morph.h"

namespace glozmu {
namespace {

using Values = std::vector<std::string>;

float F(const std::string& text) { return float(ParseFloat(text)); }
int32_t I(const std::string& text) { return ParseInteger(text); }
// Reads three values from first onwards without a bounds check, so the row's minimum count must
// cover them.
Vec3 V(const Values& v, size_t first) { return Vec3{F(v[first]), F(v[first + 1]), F(v[first + 2])}; }

// An unknown word leaves the factor as it was.
void SetBlendSource(int32_t& factor, const std::string& word) {
  if (word == "SRCA") factor = kBlendSrcAlpha;
  if (word == "DSTC") factor = kBlendDstColor;
  if (word == "ONE") factor = kBlendOne;
}

// Toon blending passes false for allowOneMinus, so ONEM there keeps the old factor.
void SetBlendDest(int32_t& factor, const std::string& word, bool allowOneMinus) {
  if (word == "ONE") factor = kBlendOne;
  if (word == "SRCC") factor = kBlendSrcColor;
  if (allowOneMinus && word == "ONEM") factor = kBlendOneMinusSrcAlpha;
}

// The texture of the first material with exactly this name; the field keeps its value otherwise.
void SetMaterialTexture(int32_t& texture, const std::string& name) {
  const int32_t index = FindMaterial(name);
  if (index >= 0) texture = int32_t(gMaterials.entries[size_t(index)].texture);
}

// Texture coordinates of a screen-sized texture: the window's part of the texture that holds it.
void ScaleToScreenTexture(SceneObject& o, float su, float sv) {
  const int32_t width = CurrentWindowWidth(), height = CurrentWindowHeight();
  const int32_t maxSize = gDisplay.caps.maxTextureSize;
  int32_t tw = maxSize, th = maxSize;
  // In a window the maximum texture size is the divisor. Full screen takes the smallest power of
  // two that holds the screen: 800 x 600 with a maximum of 2048 gives 1024 x 1024, so u = 1 with
  // su = 1 becomes 800 / 1024 = 0.78125.
  if (!gDisplay.windowed) {
    tw = 256;
    while (tw < width && tw < maxSize) tw *= 2;
    th = 128;
    while (th < height && th < maxSize) th *= 2;
    // Takes effect when the maximum is below the starting 256 or 128, where the loops never run.
    tw = std::min(tw, maxSize);
    th = std::min(th, maxSize);
  }
  // Scales the coordinates in place, so a second line with scale factors multiplies the result of
  // the first.
  for (TexCoord& t : o.texCoords) {
    t.u = float(double(t.u) * su * width / tw);
    t.v = float(double(t.v) * sv * height / th);
  }
}

// Fills the next slot but leaves vertexFrameCount alone; the caller raises it after storing the
// normals at the same index.
bool AppendVertexFrame(SceneObject& o, const SceneParser& p) {
  if (o.vertexFrameCount >= kMaxVertexFrames) {
    Warn("%s line %d: object %s already has %d vertex frames; no more are added", p.scriptName.c_str(),
         p.line, o.name.c_str(), kMaxVertexFrames);
    return false;
  }
  o.vertexFrames[size_t(o.vertexFrameCount)] = o.vertices;
  return true;
}

// Adds one particle system for each light whose upper-cased name holds v[0], or a single one when
// no light matches. Reads v[0] to v[21] unchecked, which the row's minimum of 22 values covers.
void AddParticleSystems(Scene& scene, const Values& v, const SceneParser& p) {
  const auto make = [&](const float color[3], const std::string& name) {
    ParticleSettings s;
    std::copy(color, color + 3, s.color);
    s.emitter = V(v, 5);
    s.birthVelocity = V(v, 8);
    s.acceleration = V(v, 11);
    s.particleCount = I(v[14]);
    s.lifetime = I(v[15]);
    s.lifetimeSpread = I(v[16]);
    s.particleSize = F(v[17]);
    s.positionSpread = F(v[18]);
    s.velocitySpread = F(v[19]);
    ParticleSystem system;
    CreateParticleSystem(system, s);
    // Bounds are computed only when v[20] is not zero. A false result just warns; the system is
    // still added.
    if (F(v[20]) != 0 && !ComputeParticleBounds(system))
      Warn("%s line %d: particles that live %lld frames; their box covers the first %lld", p.scriptName.c_str(),
           p.line, static_cast<long long>(int64_t(system.lifetime) + system.lifetimeSpread),
           static_cast<long long>(kMaxParticleBoundSteps));
    system.invertGrowth = F(v[21]) != 0;
    const int32_t index = MaterialOrLast(v[1]);
    if (index >= 0) system.texture = int32_t(gMaterials.entries[size_t(index)].texture);
    system.textureEnvMode = kEnvModulate;
    system.name = name;
    scene.particleSystems.push_back(std::move(system));
    ++scene.particleSystemCount;
  };
  bool matched = false;
  for (int32_t i = 0; i < scene.lightCount; ++i) {
    const SceneLight light = scene.lights[size_t(i)];
    if (!NameContains(UpperCaseAscii(std::string_view(light.name)), v[0])) continue;
    matched = true;
    float color[3];
    // A "?" takes that channel from the light: "? 0.5 ?" with a light of (1, 0.2, 0.3) gives (1,
    // 0.5, 0.3).
    for (int j = 0; j < 3; ++j) color[j] = v[size_t(2 + j)] == "?" ? light.color[j] : F(v[size_t(2 + j)]);
    make(color, light.name);
  }
  if (!matched) {
    // With no light to borrow from, all three channels must be numbers, and the system takes the
    // pattern itself as its name.
    const float color[3] = {F(v[2]), F(v[3]), F(v[4])};
    make(color, v[0]);
  }
}

// One key's row: it applies to lines of that key with minValues..maxValues values.
template <typename Target>
struct KeyRow {
  const char* key;
  // minValues must cover each index that apply reads without testing v.size() itself.
  size_t minValues, maxValues;
  void (*apply)(Target& target, const Values& v, SceneParser& p);
};

constexpr size_t kAnyCount = SIZE_MAX;

// Stops at the first fitting row, so at most one function runs per call; a known key with too few
// values for its rows changes nothing.
template <typename Target, size_t N>
void ApplyKey(const KeyRow<Target> (&rows)[N], Target& target, const std::string& key, const Values& v,
              SceneParser& p) {
  for (const KeyRow<Target>& row : rows) {
    if (key == row.key && v.size() >= row.minValues && v.size() <= row.maxValues) {
      row.apply(target, v, p);
      return;
    }
  }
}

// Where a key has two rows, the one with the higher minimum stands first. With the FLEX rows
// swapped, a line of 11 values would stop at the short form and turn the soft body off.
const KeyRow<SceneObject> kObjectKeys[] = {
    {"SURFACE", 10, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       for (int j = 0; j < 3; ++j) {
         o.surfaceAmbient[j] = F(v[size_t(j)]);
         o.surfaceDiffuse[j] = F(v[size_t(3 + j)]);
         o.surfaceSpecular[j] = F(v[size_t(6 + j)]);
       }
       o.surfaceShininess = F(v[9]);
     }},
    {"SHADOW", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) { o.castsShadow = F(v[0]) != 0; }},
    {"COPY", 2, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       const size_t n = v.size();
       // Values come in pairs of range and step, one pair per axis, and the step is stored plus 1.
       // Four values "10 4 20 9" set x to range 10, step 5 and y to range 20, step 10, and leave z
       // alone.
       for (size_t axis = 0; axis < 3 && n >= 2 * axis + 2; ++axis) {
         o.copyRange[axis] = F(v[2 * axis]);
         o.copyStep[axis] = float(double(F(v[2 * axis + 1])) + 1);
       }
       if (n >= 7) o.copyTextureScale = F(v[6]);
     }},
    {"BLENDFUNC", 2, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.blended = 1;
       SetBlendSource(o.blendSource, v[0]);
       SetBlendDest(o.blendDest, v[1], true);
     }},
    {"FLEX", 11, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser& p) {
       // Only records the settings; FinishScene builds the edge list and strips from them, so a
       // later FLEX line can still change or cancel them.
       o.flex = 1;
       FlexState& f = o.flexState;
       f.flexValue1 = F(v[0]);
       f.flexValue2 = F(v[1]);
       f.flexValue3Scaled = F(v[2]);
       f.flexValue4 = F(v[3]);
       f.flexValue5 = F(v[4]);
       f.flexVector = V(v, 5);
       f.flexValue9 = F(v[8]);
       f.flexValue10 = F(v[9]);
       f.segments = I(v[10]);
       // The limit depends on the face count, because the strips add vertices for each segment of
       // each edge.
       const int32_t most = MaxFlexSegments(o.faceCount);
       if (f.segments > most) {
         Warn(
             "%s line %d: FLEX with %d segments on object %s would not fit in memory; "
             "using %d",
             p.scriptName.c_str(), p.line, f.segments, o.name.c_str(), most);
         f.segments = most;
       }
     }},
    {"FLEX", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       // Any line of one to ten values lands here and switches the soft body off, whatever its
       // word; the three known words also set a flag.
       o.flex = 0;
       if (v[0] == "BBOX") o.flexUseBoundingBox = 1;
       if (v[0] == "VERTEX") o.flexUseBoundingBox = 0;
       if (v[0] == "NONE") o.flexNone = 1;
     }},
    {"TOON", 3, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.toon = 1;
       // Overwrites v for good: a later TEXTUREMAP line clears the toon flag but does not bring
       // the old coordinates back.
       for (TexCoord& t : o.texCoords) t.v = 0;
       // Toon shading excludes texture and bump maps. TEXTUREMAP and BUMPMAP clear the toon flag
       // in turn, so the later line wins.
       o.textureMap = 0;
       o.bumpMap = 0;
       o.toonTexture = int32_t(CreateToonRampTexture(F(v[0]), F(v[1]), F(v[2])));
       o.toonTextureEnvMode = kEnvModulate;
       // The blend words count only as a pair; a fourth value alone is ignored.
       if (v.size() >= 5) {
         SetBlendSource(o.toonBlendSource, v[3]);
         SetBlendDest(o.toonBlendDest, v[4], false);
       }
     }},
    {"TEXTUREMAP", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       const size_t n = v.size();
       o.textureMap = 1;
       o.toon = 0;
       const int32_t index = FindMaterial(v[0]);
       // An unknown name still leaves the map switched on, with the earlier texture and blend
       // flag.
       if (index >= 0) {
         const Material& m = gMaterials.entries[size_t(index)];
         o.texture = int32_t(m.texture);
         // Replaces the flag that BLENDFUNC sets, so for an opaque material BLENDFUNC must come
         // after TEXTUREMAP to stay in force.
         o.blended = m.transparent;
       }
       if (n == 1)
         o.textureEnvMode = kEnvModulate;
       else
         SetTextureEnvMode(o.textureEnvMode, v[1]);
       if (n >= 4) ScaleToScreenTexture(o, F(v[2]), F(v[3]));
     }},
    {"TEXTUREMAP", 0, kAnyCount, [](SceneObject& o, const Values&, SceneParser&) { o.textureMap = 0; }},
    {"REFRACTMAP", 2, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.refractMap = 1;
       SetMaterialTexture(o.refractTexture, v[0]);
       o.refractStrength = F(v[1]);
       if (v.size() == 2)
         o.refractTextureEnvMode = kEnvReplace;
       else
         SetTextureEnvMode(o.refractTextureEnvMode, v[2]);
     }},
    {"FURMAP", 8, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.fur = 1;
       o.furLayers = RoundToInt32(double(F(v[1])));
       for (int j = 0; j < 3; ++j) o.furParameters[j] = F(v[size_t(1 + j + 1)]);
       // v[4] serves twice: as furParameters[2], which FinishScene uses for the ring length, and
       // as the factor on gravity. Strength 3 with a component of -2 stores -2 * 3 / 60 = -0.1.
       const double strength = F(v[4]);
       o.furGravity = Vec3{float(F(v[5]) * strength / 60), float(F(v[6]) * strength / 60),
                           float(F(v[7]) * strength / 60)};
       SetMaterialTexture(o.furTexture, v[0]);
       if (v.size() < 9)
         o.furTextureEnvMode = kEnvModulate;
       else
         SetTextureEnvMode(o.furTextureEnvMode, v[8]);
     }},
    {"GLOSSMAP", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.glossMap = 1;
       SetMaterialTexture(o.glossTexture, v[0]);
       if (v.size() == 1)
         o.glossTextureEnvMode = kEnvModulate;
       else
         SetTextureEnvMode(o.glossTextureEnvMode, v[1]);
     }},
    {"BUMPMAP", 2, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.bumpMap = 1;
       o.toon = 0;
       SetMaterialTexture(o.bumpTexture, v[0]);
       o.bumpTextureEnvMode = kEnvReplace;
       SetMaterialTexture(o.bumpTexture2, v[1]);
       o.bumpTexture2EnvMode = kEnvReplace;
       if (v.size() >= 3) {
         HwlImage image = DecodeHwlImage(v[2]);
         o.bumpImageWidth = image.header.width;
         o.bumpImageHeight = image.header.height;
         // Both sides are widened before multiplying, so the product is not limited to 32 bits.
         const size_t pixels = size_t(o.bumpImageWidth) * size_t(o.bumpImageHeight);
         if (!image.colour()) {
           // Grey becomes the same grey in all three colours; a missing image is black.
           std::vector<uint8_t> rgba(pixels * 4, 0);
           // The smaller count keeps the conversion inside both buffers; pixels beyond the decoded
           // data keep their zeros, alpha included.
           GreyToRgba(image.pixels.data(), rgba.data(), std::min(pixels, image.pixels.size()));
           image.pixels = std::move(rgba);
         }
         // Fits the buffer to the header's size before SwapRedBlue walks that many pixels: short
         // data is padded with zeros, surplus is cut.
         image.pixels.resize(pixels * 4);
         SwapRedBlue(image.pixels.data(), pixels);
         o.bumpImage = std::move(image.pixels);
       }
     }},
    {"ENVMAP", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.envMap = 1;
       SetMaterialTexture(o.envTexture, v[0]);
       o.envTextureEnvMode = kEnvReplace;
       // The linear form needs the material, the word and two triples, eight values in all; with
       // fewer, only the texture and its mode are set.
       if (v.size() >= 8 && v[1] == "LINEAR") {
         o.envMapLinear = 1;
         for (int j = 0; j < 3; ++j) {
           o.envMapPlaneS[j] = F(v[size_t(2 + j)]);
           o.envMapPlaneT[j] = F(v[size_t(5 + j)]);
         }
         // The line gives three coefficients per plane; a zero fourth puts both planes through the
         // origin.
         o.envMapPlaneS[3] = o.envMapPlaneT[3] = 0;
       }
     }},
    {"SILHOUETTE", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser&) {
       o.silhouetteWidth = I(v[0]);
       if (v.size() >= 2) o.silhouetteSmooth = F(v[1]) != 0;
     }},
    {"VERTEXFX", 1, kAnyCount,
     [](SceneObject& o, const Values& v, SceneParser& p) {
       const int32_t frames = I(v[0]);
       for (int32_t i = 0; i < frames; ++i) {
         // The count rises only after both copies, so a frame's vertices and normals share an
         // index. A full frame list ends the loop, and a count of zero or less adds nothing.
         if (!AppendVertexFrame(o, p)) break;
         o.normalFrames[size_t(o.vertexFrameCount)] = o.normals;
         ++o.vertexFrameCount;
       }
     }},
};

// Keys of the newest scene (SCENENAME, which opens one, is not among them).
const KeyRow<Scene> kSceneKeys[] = {
    {"LODTERRAIN", 1, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) {
       const auto& terrains = gTerrainTable.terrains;
       // The first terrain with this name wins. Without a match the index keeps its value, so the
       // terrain must be in the table before this line is read.
       for (size_t i = 0; i < terrains.size(); ++i)
         if (terrains[i].name == v[0]) {
           scene.lodTerrainIndex = int32_t(i);
           break;
         }
     }},
    {"AMBIENT", 3, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) {
       for (int j = 0; j < 3; ++j) scene.ambientColor[j] = F(v[size_t(j)]);
       scene.lightingEnabled = 1;
     }},
    {"AMBIENT", 0, 0,
     [](Scene& scene, const Values&, SceneParser&) {
       // This row takes exactly zero values, so AMBIENT with one or two values fits neither row
       // and changes nothing.
       for (float& c : scene.ambientColor) c = 0;
       scene.lightingEnabled = 0;
     }},
    {"SHADOW", 1, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) { scene.shadows = F(v[0]) != 0; }},
    {"ADDSHADOW", 1, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) { scene.additiveShadows = F(v[0]) != 0; }},
    {"SHADOWSTRENGTH", 1, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) { scene.shadowStrength = F(v[0]); }},
    {"FOG", 6, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) {
       for (int j = 0; j < 3; ++j) scene.fogColor[j] = F(v[size_t(j)]);
       scene.fogDensity = F(v[3]);
       scene.fogStart = F(v[4]);
       scene.fogEnd = F(v[5]);
       scene.fogEnabled = 1;
     }},
    {"MORPH", 1, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser&) {
       const int32_t count = I(v[0]);
       // A scale needs all three numbers; with two or three values in total it stays at 1.
       const Vec3 scale = v.size() >= 4 ? V(v, 1) : Vec3{1, 1, 1};
       MorphScene(scene, scale, count);
     }},
    {"PARSYS", 22, kAnyCount,
     [](Scene& scene, const Values& v, SceneParser& p) { AddParticleSystems(scene, v, p); }},
};

// Keys of each light whose name holds the pattern (CURRENTLIGHT, which sets it, is not among them).
const KeyRow<SceneLight> kLightKeys[] = {
    {"TEXTUREMAP", 2, kAnyCount,
     [](SceneLight& light, const Values& v, SceneParser&) {
       // Every material is compared: with duplicate names the last one wins.
       for (const Material& m : gMaterials.entries) {
         if (m.name == v[0]) light.flareTexture = int32_t(m.texture);
         if (m.name == v[1]) light.flareTexture2 = int32_t(m.texture);
       }
       light.flareEnvMode = light.flareEnvMode2 = kEnvModulate;
     }},
    {"SIZE", 1, kAnyCount,
     [](SceneLight& light, const Values& v, SceneParser&) { light.flareSize = F(v[0]); }},
    {"PULSATE", 3, kAnyCount,
     [](SceneLight& light, const Values& v, SceneParser& p) {
       light.pulseFrequency = F(v[0]);
       // The counter spreads the phases: after CURRENTLIGHT resets it to 1, a step of 0.5 gives
       // three matching lights 0.5, 1.0 and 1.5. A second PULSATE line goes on from 4.
       light.pulsePhase = float(double(F(v[1])) * p.pulseCounter);
       ++p.pulseCounter;
       light.pulseAmplitude = F(v[2]);
     }},
};

}  // namespace

// Does not test the name pattern; the caller chooses which objects a line reaches.
void ObjectKey(SceneObject& o, const std::string& key, const Values& v, SceneParser& p) {
  ApplyKey(kObjectKeys, o, key, v, p);
}

void LightKey(Scene& scene, const std::string& key, const Values& v, SceneParser& p) {
  if (key == "CURRENTLIGHT" && !v.empty()) {
    p.namePattern = v[0];
    p.pulseCounter = 1;
    return;
  }
  for (int32_t i = 0; i < scene.lightCount; ++i) {
    SceneLight& light = scene.lights[size_t(i)];
    // Only the light's name is upper-cased here; the pattern is used as the script line stored it.
    if (!NameContains(UpperCaseAscii(std::string_view(light.name)), p.namePattern)) continue;
    ApplyKey(kLightKeys, light, key, v, p);
  }
}

void SceneKey(SceneParser& p, const std::string& key, const Values& v) {
  std::vector<Scene>& scenes = gSceneTable.scenes;
  if (key == "SCENENAME" && !v.empty()) {
    // Growing the vector can move its elements, so references to earlier scenes must not be kept
    // across this call.
    scenes.emplace_back();
    Load3ds(v[0], scenes.back());
    scenes.back().name = ShortString(v[0]);
    p.sceneOpen = true;
    return;
  }
  if (scenes.empty()) return;
  ApplyKey(kSceneKeys, scenes.back(), key, v, p);
}

int32_t MaterialOrLast(const std::string& name) {
  const int32_t index = FindMaterial(name);
  return index >= 0 ? index : int32_t(gMaterials.entries.size()) - 1;
}

void SetTextureEnvMode(int32_t& mode, const std::string& word) {
  if (word == "MODULATE") mode = kEnvModulate;
  if (word == "REPLACE") mode = kEnvReplace;
}

}  // namespace glozmu
