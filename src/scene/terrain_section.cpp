// The LODTERRAIN section: one generated terrain per PARAM line, with its scene, terrain object,
// height, error and object maps, and its texture.
#include <algorithm>
#include <cstdio>

#include "core/numbers.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/short_string.h"
#include "core/warnings.h"
#include "image/material.h"
#include "image/texture.h"
#include "image/texture_recipes.h"
#include "mesh/load_3ds.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_maps.h"
#include "mesh/terrain_table.h"
#include "scene/scene_keys.h"
#include "scene/scene_sections.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"

namespace glozmu {
namespace {

float F(const std::string& text) { return float(ParseFloat(text)); }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Heights are read with wrap-around masks and the generator's layers take powers of two from 1 to
// kLargestLayerSide: any other side becomes the largest power of two not above it (at least 2, so
// that the quadtree's root has a half-size).
int32_t GridSide(const std::string& text, const char* which, std::string_view scriptName, int line) {
  const int32_t value = ParseInteger(text);
  int32_t side = 2;
  while (side < kLargestLayerSide && side * 2 <= value) side *= 2;
  if (side != value)
    Warn("%.*s line %d: terrain %s %d is not a power of two from 2 to %d; using %d", int(scriptName.size()),
         scriptName.data(), line, which, value, kLargestLayerSide, side);
  return side;
}

// The decoration objects stand still where the terrain places them: no mesh matrix and one key
// in each track at frame 0.
void ResetDecorationTransforms(Scene& scene) {
  for (SceneObject& o : scene.objects) {
    Mat4Identity(o.meshMatrix);
    Mat4Identity(o.inverseMeshMatrix);
    CreateKeyList(o.positionTrack, 1);
    AppendKey(o.positionTrack, 0, 0, 0, 0, 0);
    CreateKeyList(o.scaleTrack, 1);
    AppendKey(o.scaleTrack, 0, 0, 1, 1, 1);
    const Quat identity{1, 0, 0, 0};
    o.rotationTrack = RotationKeyList{1, 1, {RotationKey{0, identity, identity, identity}}};
  }
}

void HeightsFromProgram(const std::string& name, LodTerrain& t) {
  CreateTextureLayers(t.gridWidth, t.gridHeight);  // the sides are valid layer sides
  RunTextureProgramFile(name);
  RgbToGrey(LayerPixels(kOutputLayer), t.heightMap.data(), t.heightMap.size());
}

}  // namespace

void AddLodTerrain(const std::vector<std::string>& v, std::string_view scriptName, int line) {
  const size_t n = v.size();
  LodTerrain t;
  t.name = ShortString(v[0]);
  t.lodQuality = ParseInteger(v[8]);
  t.gridWidth = GridSide(v[1], "width", scriptName, line);
  t.gridHeight = GridSide(v[2], "height", scriptName, line);
  for (int j = 0; j < 3; ++j) t.scale[j] = F(v[size_t(10 + j)]);

  std::vector<Scene>& scenes = gSceneTable.scenes;
  scenes.emplace_back();
  Scene& scene = scenes.back();
  const std::string* meshFile = nullptr;
  if (n >= 15 && Contains(v[14], ".3DS"))
    meshFile = &v[14];
  else if (n >= 16 && Contains(v[15], ".3DS"))
    meshFile = &v[15];
  if (meshFile) {
    Load3ds(*meshFile, scene);
    ResetDecorationTransforms(scene);
  }
  scene.name = t.name;
  t.sceneIndex = int32_t(scenes.size()) - 1;
  t.objectIndex = AddTerrainObject(scene, t.name);

  const size_t cells = size_t(t.gridWidth) * size_t(t.gridHeight);
  t.heightMap.assign(cells, 0);
  t.errorMap.assign(cells, 0);
  t.objectMap.assign(cells, 0);
  if (Contains(v[3], ".TEX"))
    HeightsFromProgram(v[3], t);
  else
    TerrainHeightRecipe(t.heightMap.data(), t.gridWidth, t.gridHeight, F(v[3]));

  SceneObject& ground = scene.objects[size_t(t.objectIndex)];
  const std::string& texture = v[9];
  if (texture.empty() || texture[0] < 'A' || texture[0] > 'Z') {
    const float alpha = F(texture);
    Material m;
    m.name = t.name;
    m.texture = TerrainTextureRecipe(t.gridWidth, t.gridHeight, F(v[4]), F(v[5]), F(v[6]), F(v[7]), alpha);
    m.transparent = RoundHalfEven(double(alpha) * 255) < 255;
    ground.texture = int32_t(m.texture);
    ground.blended = m.transparent;
    AddMaterial(std::move(m));
  } else {
    ReleaseTextureLayers();
    const int32_t index = MaterialOrLast(texture);
    if (index >= 0) {
      ground.texture = int32_t(gMaterials.entries[size_t(index)].texture);
      ground.blended = gMaterials.entries[size_t(index)].transparent;
    }
  }
  ground.textureEnvMode = kEnvModulate;
  if (n >= 15) SetTextureEnvMode(ground.textureEnvMode, v[14]);

  ground.vertices.assign(size_t(t.maxVertices), Vec3{});
  ground.texCoords.assign(size_t(t.maxVertices), TexCoord{});
  ground.normals.assign(size_t(t.maxVertices), Vec3{0, 0, 1});
  ground.faces.assign(size_t(t.maxFaces), Face{});

  ComputeErrorMap(t.heightMap.data(), t.errorMap.data(), t.gridWidth, t.gridHeight);
  if (meshFile) {
    // Map cells are bytes: a scene of more objects places only the first 255.
    const int32_t maxIndex = std::min(scene.objectCount - 1, 255);
    PlaceTerrainObjects(t.errorMap.data(), t.objectMap.data(), t.gridWidth, t.gridHeight, t.gridWidth / 64,
                        ParseInteger(v[13]), maxIndex);
  }
  gTerrainTable.terrains.push_back(std::move(t));
}

int32_t AddTerrainObject(Scene& scene, const std::string& name) {
  // The new object's index, whatever the count says: dummies of the decoration file are objects too.
  scene.objects.push_back(NewMeshObject(name));
  scene.objectCount = int32_t(scene.objects.size());
  return scene.objectCount - 1;
}

}  // namespace glozmu
