#include "scene/scene_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/numbers.h"
#include "core/rounding.h"
#include "core/short_string.h"
#include "gl/display_state.h"
#include "gl/window_size.h"
#include "hwl/hwl_image.h"
#include "image/material.h"
#include "image/texture.h"
#include "mesh/flex_strips.h"
#include "mesh/load_3ds.h"
#include "mesh/object_preparation.h"
#include "mesh/particle_setup.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

namespace glozmu {
namespace {

using Values = std::vector<std::string>;

struct Parser {
  std::string scriptName;
  int line = 0;
  std::string section;
  bool sceneOpen = false;
  std::string namePattern;
  int32_t pulseCounter = 0;
};

float F(const std::string& text) { return float(ParseFloat(text)); }
int32_t I(const std::string& text) { return ParseInteger(text); }
Vec3 V(const Values& v, size_t first) { return Vec3{F(v[first]), F(v[first + 1]), F(v[first + 2])}; }

void SetBlendSource(int32_t& factor, const std::string& word) {
  if (word == "SRCA") factor = kBlendSrcAlpha;
  if (word == "DSTC") factor = kBlendDstColor;
  if (word == "ONE") factor = kBlendOne;
}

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

void WidenBox(float lo[3], float hi[3], const Vec3 box[8]) {
  const float l[3] = {box[0].x, box[0].y, box[0].z}, h[3] = {box[7].x, box[7].y, box[7].z};
  for (int j = 0; j < 3; ++j) {
    lo[j] = std::min(lo[j], l[j]);
    hi[j] = std::max(hi[j], h[j]);
  }
}

// Texture coordinates of a screen-sized texture: the window's part of the texture that holds it.
void ScaleToScreenTexture(SceneObject& o, float su, float sv) {
  const int32_t width = CurrentWindowWidth(), height = CurrentWindowHeight();
  const int32_t maxSize = gDisplay.caps.maxTextureSize;
  int32_t tw = maxSize, th = maxSize;
  if (!gDisplay.windowed) {
    tw = 256;
    while (tw < width && tw < maxSize) tw *= 2;
    th = 128;
    while (th < height && th < maxSize) th *= 2;
    tw = std::min(tw, maxSize);
    th = std::min(th, maxSize);
  }
  for (TexCoord& t : o.texCoords) {
    t.u = float(double(t.u) * su * width / tw);
    t.v = float(double(t.v) * sv * height / th);
  }
}

bool AppendVertexFrame(SceneObject& o, const Parser& p) {
  if (o.vertexFrameCount >= kMaxVertexFrames) {
    std::fprintf(stderr, "glozmu: %s line %d: object %s already has %d vertex frames; no more are added\n",
                 p.scriptName.c_str(), p.line, o.name.c_str(), kMaxVertexFrames);
    return false;
  }
  o.vertexFrames[size_t(o.vertexFrameCount)] = o.vertices;
  return true;
}

void ObjectKey(SceneObject& o, const std::string& key, const Values& v, const Parser& p) {
  const size_t n = v.size();
  if (key == "SURFACE" && n >= 10) {
    for (int j = 0; j < 3; ++j) {
      o.surfaceAmbient[j] = F(v[size_t(j)]);
      o.surfaceDiffuse[j] = F(v[size_t(3 + j)]);
      o.surfaceSpecular[j] = F(v[size_t(6 + j)]);
    }
    o.surfaceShininess = F(v[9]);
  } else if (key == "SHADOW" && n >= 1) {
    o.castsShadow = F(v[0]) != 0;
  } else if (key == "COPY" && n >= 2) {
    for (size_t axis = 0; axis < 3 && n >= 2 * axis + 2; ++axis) {
      o.copyRange[axis] = F(v[2 * axis]);
      o.copyStep[axis] = float(double(F(v[2 * axis + 1])) + 1);
    }
    if (n >= 7) o.copyTextureScale = F(v[6]);
  } else if (key == "BLENDFUNC" && n >= 2) {
    o.blended = 1;
    SetBlendSource(o.blendSource, v[0]);
    SetBlendDest(o.blendDest, v[1], true);
  } else if (key == "FLEX" && n >= 11) {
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
  } else if (key == "FLEX" && n >= 1) {
    o.flex = 0;
    if (v[0] == "BBOX") o.flexUseBoundingBox = 1;
    if (v[0] == "VERTEX") o.flexUseBoundingBox = 0;
    if (v[0] == "NONE") o.flexNone = 1;
  } else if (key == "TOON" && n >= 3) {
    o.toon = 1;
    for (TexCoord& t : o.texCoords) t.v = 0;
    o.textureMap = 0;
    o.bumpMap = 0;
    o.toonTexture = int32_t(CreateToonRampTexture(F(v[0]), F(v[1]), F(v[2])));
    o.toonTextureEnvMode = kEnvModulate;
    if (n >= 5) {
      SetBlendSource(o.toonBlendSource, v[3]);
      SetBlendDest(o.toonBlendDest, v[4], false);
    }
  } else if (key == "TEXTUREMAP" && n >= 1) {
    o.textureMap = 1;
    o.toon = 0;
    const int32_t index = FindMaterial(v[0]);
    if (index >= 0) {
      const Material& m = gMaterials.entries[size_t(index)];
      o.texture = int32_t(m.texture);
      o.blended = m.transparent;
    }
    if (n == 1)
      o.textureEnvMode = kEnvModulate;
    else
      SetTextureEnvMode(o.textureEnvMode, v[1]);
    if (n >= 4) ScaleToScreenTexture(o, F(v[2]), F(v[3]));
  } else if (key == "TEXTUREMAP") {
    o.textureMap = 0;
  } else if (key == "REFRACTMAP" && n >= 2) {
    o.refractMap = 1;
    SetMaterialTexture(o.refractTexture, v[0]);
    o.refractStrength = F(v[1]);
    if (n == 2)
      o.refractTextureEnvMode = kEnvReplace;
    else
      SetTextureEnvMode(o.refractTextureEnvMode, v[2]);
  } else if (key == "FURMAP" && n >= 8) {
    o.fur = 1;
    o.furLayers = int32_t(RoundHalfEven(double(F(v[1]))));
    for (int j = 0; j < 3; ++j) o.furParameters[j] = F(v[size_t(1 + j + 1)]);
    const double strength = F(v[4]);
    o.furGravity =
        Vec3{float(F(v[5]) * strength / 60), float(F(v[6]) * strength / 60), float(F(v[7]) * strength / 60)};
    SetMaterialTexture(o.furTexture, v[0]);
    if (n < 9)
      o.furTextureEnvMode = kEnvModulate;
    else
      SetTextureEnvMode(o.furTextureEnvMode, v[8]);
  } else if (key == "GLOSSMAP" && n >= 1) {
    o.glossMap = 1;
    SetMaterialTexture(o.glossTexture, v[0]);
    if (n == 1)
      o.glossTextureEnvMode = kEnvModulate;
    else
      SetTextureEnvMode(o.glossTextureEnvMode, v[1]);
  } else if (key == "BUMPMAP" && n >= 2) {
    o.bumpMap = 1;
    o.toon = 0;
    SetMaterialTexture(o.bumpTexture, v[0]);
    o.bumpTextureEnvMode = kEnvReplace;
    SetMaterialTexture(o.bumpTexture2, v[1]);
    o.bumpTexture2EnvMode = kEnvReplace;
    if (n >= 3) {
      HwlImage image = DecodeHwlImage(v[2]);
      o.bumpImageWidth = image.header.width;
      o.bumpImageHeight = image.header.height;
      const size_t pixels = size_t(o.bumpImageWidth) * size_t(o.bumpImageHeight);
      image.pixels.resize(pixels * 4);  // a grey or missing image is shown as black
      SwapRedBlue(image.pixels.data(), pixels);
      o.bumpImage = std::move(image.pixels);
    }
  } else if (key == "ENVMAP" && n >= 1) {
    o.envMap = 1;
    SetMaterialTexture(o.envTexture, v[0]);
    o.envTextureEnvMode = kEnvReplace;
    if (n >= 8 && v[1] == "LINEAR") {
      o.envMapLinear = 1;
      for (int j = 0; j < 3; ++j) {
        o.envMapPlaneS[j] = F(v[size_t(2 + j)]);
        o.envMapPlaneT[j] = F(v[size_t(5 + j)]);
      }
      o.envMapPlaneS[3] = o.envMapPlaneT[3] = 0;
    }
  } else if (key == "SILHOUETTE" && n >= 1) {
    o.silhouetteWidth = I(v[0]);
    if (n >= 2) o.silhouetteSmooth = F(v[1]) != 0;
  } else if (key == "VERTEXFX" && n >= 1) {
    const int32_t frames = I(v[0]);
    for (int32_t i = 0; i < frames; ++i) {
      if (!AppendVertexFrame(o, p)) break;
      o.normalFrames[size_t(o.vertexFrameCount)] = o.normals;
      ++o.vertexFrameCount;
    }
  }
}

void LightKey(Scene& scene, const std::string& key, const Values& v, Parser& p) {
  const size_t n = v.size();
  if (key == "CURRENTLIGHT" && n >= 1) {
    p.namePattern = v[0];
    p.pulseCounter = 1;
    return;
  }
  for (int32_t i = 0; i < scene.lightCount; ++i) {
    SceneLight& light = scene.lights[size_t(i)];
    if (!NameContains(UpperCaseAscii(std::string_view(light.name)), p.namePattern)) continue;
    if (key == "TEXTUREMAP" && n >= 2) {
      // Every material is compared: with duplicate names the last one wins.
      for (const Material& m : gMaterials.entries) {
        if (m.name == v[0]) light.flareTexture = int32_t(m.texture);
        if (m.name == v[1]) light.flareTexture2 = int32_t(m.texture);
      }
      light.flareEnvMode = light.flareEnvMode2 = kEnvModulate;
    } else if (key == "SIZE" && n >= 1) {
      light.flareSize = F(v[0]);
    } else if (key == "PULSATE" && n >= 3) {
      light.pulseFrequency = F(v[0]);
      light.pulsePhase = float(double(F(v[1])) * p.pulseCounter);
      ++p.pulseCounter;
      light.pulseAmplitude = F(v[2]);
    }
  }
}

void AddParticleSystems(Scene& scene, const Values& v) {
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
    if (F(v[20]) != 0) ComputeParticleBounds(system);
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
    for (int j = 0; j < 3; ++j) color[j] = v[size_t(2 + j)] == "?" ? light.color[j] : F(v[size_t(2 + j)]);
    make(color, light.name);
  }
  if (!matched) {
    const float color[3] = {F(v[2]), F(v[3]), F(v[4])};
    make(color, v[0]);
  }
}

void SceneKey(Parser& p, const std::string& key, const Values& v) {
  const size_t n = v.size();
  std::vector<Scene>& scenes = gSceneTable.scenes;
  if (key == "SCENENAME" && n >= 1) {
    scenes.emplace_back();
    Load3ds(v[0], scenes.back());
    scenes.back().name = ShortString(v[0]);
    p.sceneOpen = true;
    return;
  }
  if (scenes.empty()) return;
  Scene& scene = scenes.back();
  if (key == "LODTERRAIN" && n >= 1) {
    const auto& terrains = gTerrainTable.terrains;
    for (size_t i = 0; i < terrains.size(); ++i)
      if (terrains[i].name == v[0]) {
        scene.lodTerrainIndex = int32_t(i);
        break;
      }
  } else if (key == "AMBIENT" && n >= 3) {
    for (int j = 0; j < 3; ++j) scene.ambientColor[j] = F(v[size_t(j)]);
    scene.lightingEnabled = 1;
  } else if (key == "AMBIENT" && n == 0) {
    for (float& c : scene.ambientColor) c = 0;
    scene.lightingEnabled = 0;
  } else if (key == "SHADOW" && n >= 1) {
    scene.shadows = F(v[0]) != 0;
  } else if (key == "ADDSHADOW" && n >= 1) {
    scene.additiveShadows = F(v[0]) != 0;
  } else if (key == "SHADOWSTRENGTH" && n >= 1) {
    scene.shadowStrength = F(v[0]);
  } else if (key == "FOG" && n >= 6) {
    for (int j = 0; j < 3; ++j) scene.fogColor[j] = F(v[size_t(j)]);
    scene.fogDensity = F(v[3]);
    scene.fogStart = F(v[4]);
    scene.fogEnd = F(v[5]);
    scene.fogEnabled = 1;
  } else if (key == "MORPH" && n >= 1) {
    const int32_t count = I(v[0]);
    const Vec3 scale = n >= 4 ? V(v, 1) : Vec3{1, 1, 1};
    MorphScene(scene, scale, count);
  } else if (key == "PARSYS" && n >= 22) {
    AddParticleSystems(scene, v);
  }
}

void DataLine(Parser& p, const std::string& line) {
  std::string key;
  Values values;
  SplitScriptLine(line, key, values);
  if (values.size() > size_t(kSceneLineValues)) {
    std::fprintf(stderr, "glozmu: %s line %d: %s has %zu values; only the first %d are read\n",
                 p.scriptName.c_str(), p.line, key.c_str(), values.size(), kSceneLineValues);
    values.resize(size_t(kSceneLineValues));
  }
  if (p.section == "3DS") {
    SceneKey(p, key, values);
  } else if (p.section == "OBJS" && !gSceneTable.scenes.empty()) {
    if (key == "CURRENTOBJ" && !values.empty()) {
      p.namePattern = values[0];
      return;
    }
    Scene& scene = gSceneTable.scenes.back();
    for (int32_t i = 0; i < scene.objectCount; ++i) {
      SceneObject& o = scene.objects[size_t(i)];
      if (NameContains(UpperCaseAscii(std::string_view(o.name)), p.namePattern)) ObjectKey(o, key, values, p);
    }
  } else if (p.section == "LODTERRAIN") {
    if (key == "PARAM" && values.size() >= size_t(kTerrainParamValues)) {
      AddLodTerrain(values, p.scriptName, p.line);
      p.sceneOpen = true;
    }
  } else if (p.section == "LIGHTS" && !gSceneTable.scenes.empty()) {
    LightKey(gSceneTable.scenes.back(), key, values, p);
  }
}

}  // namespace

int32_t MaterialOrLast(const std::string& name) {
  const int32_t index = FindMaterial(name);
  return index >= 0 ? index : int32_t(gMaterials.entries.size()) - 1;
}

void SetTextureEnvMode(int32_t& mode, const std::string& word) {
  if (word == "MODULATE") mode = kEnvModulate;
  if (word == "REPLACE") mode = kEnvReplace;
}

void MorphScene(Scene& scene, const Vec3& scale, int32_t n) {
  if (scene.objectCount < 2) return;
  SceneObject& first = scene.objects[0];
  first.morphParameter = n;
  float lo[3] = {kBoxStart, kBoxStart, kBoxStart}, hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy) continue;
    for (Vec3& v : o.vertices)
      v = Vec3{float((double(v.x) + o.pivot.x) * scale.x), float((double(v.y) + o.pivot.y) * scale.y),
               float((double(v.z) + o.pivot.z) * scale.z)};
    ComputeBoundingBox(o.vertices.data(), o.vertexCount, o.boundingBox);
    WidenBox(lo, hi, o.boundingBox);
  }
  if (!first.isDummy) BoxCorners(lo, hi, first.boundingBox);
  first.pivot = Vec3{};
  const auto appendFrame = [&](const std::vector<Vec3>& vertices) {
    if (first.vertexFrameCount >= kMaxVertexFrames) {
      std::fprintf(stderr,
                   "glozmu: scene %s has more morph targets than %d vertex frames; the rest are dropped\n",
                   scene.name.c_str(), kMaxVertexFrames);
      return;
    }
    // Every target holds the first object's vertex count; a shorter one is padded with zeros.
    std::vector<Vec3> frame(size_t(first.vertexCount));
    std::copy_n(vertices.begin(), std::min(vertices.size(), frame.size()), frame.begin());
    first.vertexFrames[size_t(first.vertexFrameCount++)] = std::move(frame);
  };
  appendFrame(first.vertices);
  for (int32_t i = 1; i < scene.objectCount; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy) continue;
    appendFrame(o.vertices);
    o.vertices = {};
    o.texCoords = {};
    o.faces = {};
    o.normals = {};
    o.faceNormals = {};
    o.faceFlags = {};
  }
  scene.objects.resize(1);
  scene.objectCount = 1;
}

int32_t AddTerrainObject(Scene& scene, const std::string& name) {
  scene.objects.push_back(NewMeshObject(name));
  return scene.objectCount++;
}

void FinishScene(Scene& scene) {
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    if (o.isDummy) continue;
    o.boxCulling = 1;
    if (o.castsShadow || o.flex) BuildEdgeList(o);
    if (o.flex) {
      BuildFlexStrips(o);
      if (o.fur) {
        o.furLayers = std::min(o.furLayers, kMaxVertexFrames);
        o.furLayerIndex = 0;
        const int64_t frames = RoundHalfEven(double(o.furLayers) * o.furParameters[2] / 60);
        for (int64_t i = 0; i < std::min<int64_t>(frames, kMaxVertexFrames); ++i)
          o.vertexFrames[size_t(i)] = o.vertices;
      }
    }
    if (o.bumpMap) {
      o.texCoords2.assign(size_t(o.vertexCount), TexCoord{});
      if (o.refractMap && gDisplay.caps.dot3Supported) o.texCoords2 = o.texCoords;
      o.tangents.assign(size_t(o.vertexCount), Vec3{});
      o.binormals.assign(size_t(o.vertexCount), Vec3{});
      if (!gDisplay.caps.dot3Supported) ComputeTangents(o);
    }
  }
}

void ReadSceneSections(MemoryFile& file, std::string_view scriptName) {
  Parser p;
  p.scriptName = std::string(scriptName);
  try {
    while (file.position < file.end) {
      // Line by line (rather than skipping empty lines in one call) so that warnings and errors
      // name the physical line.
      std::string line = ReadScriptLine(file);
      ++p.line;
      if (line.empty()) continue;
      if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
        line = line.substr(1, line.size() - 2);
        p.section = line;
        if (p.sceneOpen && (line == "3DS" || line == "LODTERRAIN")) {
          FinishScene(gSceneTable.scenes.back());
          p.sceneOpen = false;
        }
        continue;
      }
      DataLine(p, line);
    }
  } catch (ConversionError& e) {
    AttachLocation(e, scriptName, p.line);
    throw;
  }
  if (p.sceneOpen) FinishScene(gSceneTable.scenes.back());
}

void LoadScenes(std::string_view scriptName) {
  MemoryFile file;
  if (!OpenMemoryFile(scriptName, file)) return;
  try {
    ReadSceneSections(file, scriptName);
  } catch (...) {
    CloseMemoryFile(file);
    throw;
  }
  CloseMemoryFile(file);
}

}  // namespace glozmu
