/*
 * Defines the global scene table and empties it on reset.
 */
#include "mesh/scene_table.h"

namespace glozmu {

SceneTableState gSceneTable;

void ResetSceneTable() { gSceneTable = SceneTableState{}; }

}  // namespace glozmu
