#include "render/engine_globals.h"

#include "image/material.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"

namespace glozmu {

EngineGlobals gEngine;

void ResetEngineGlobals() {
  gEngine = EngineGlobals{};
  for (int i = 0; i < kMaxSceneLights; ++i) gEngine.glLightIds[size_t(i)] = GLenum(GL_LIGHT0 + i);
  ResetSceneTable();
  ResetTerrainTable();
  ResetMaterials();
}

}  // namespace glozmu
