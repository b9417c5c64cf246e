// The terrain table: every generated LodTerrain in the order of the script's LODTERRAIN lines.
#pragma once

#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

struct TerrainTableState {
  std::vector<LodTerrain> terrains;  // lodTerrainTotal is its size
};
extern TerrainTableState gTerrainTable;
void ResetTerrainTable();

}  // namespace glozmu
