// The scene sections of the script: 3DS (one scene each, with its scene-wide settings and
// particle systems), LODTERRAIN (one generated terrain and its scene per PARAM line), OBJS
// (settings of the current scene's objects), LIGHTS (of its lights). The reader walks the lines
// and sections; the keys of each line are in scene_keys.h. Each scene is finished (edge lists,
// tangents) when the next scene starts and at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/scene_records.h"
#include "storage/memory_file.h"

namespace glozmu {

// Values a script line may carry; more are cut with a warning.
constexpr int32_t kSceneLineValues = 22;
// Fewer and a LODTERRAIN PARAM line is ignored.
constexpr int32_t kTerrainParamValues = 14;

// Reads every scene section of the script (normally scr\script_quince.ini) into the scene table.
// Bad numbers raise ConversionError with the script's name and line attached.
void LoadScenes(std::string_view scriptName);
// The same over a script already open (scriptName names it in messages); the file stays open.
void ReadSceneSections(MemoryFile& file, std::string_view scriptName);

// Appends a terrain object with the mesh defaults and no arrays; returns its index.
int32_t AddTerrainObject(Scene& scene, const std::string& name);
// A LODTERRAIN PARAM line (at least kTerrainParamValues values): appends a LodTerrain with its
// height, error and object maps, a scene holding the decoration objects of its 3DS file (if any)
// and the terrain object, and, for a generated texture, a material named after the terrain.
// Grid sides that are no power of two from 2 to 4096 are clamped with a warning naming the line.
void AddLodTerrain(const std::vector<std::string>& values, std::string_view scriptName, int line);

}  // namespace glozmu
