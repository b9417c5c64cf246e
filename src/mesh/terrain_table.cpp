/*
 * Owns the single terrain table; a reset replaces it whole, dropping every terrain.
 */
#include "mesh/terrain_table.h"

namespace glozmu {

TerrainTableState gTerrainTable;

void ResetTerrainTable() { gTerrainTable = TerrainTableState{}; }

}  // namespace glozmu
