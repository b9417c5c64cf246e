// The scene table: every Scene of the production in the order of creation (each SCENENAME line and
// each terrain scene). Filled once while loading, read by the renderer and the timeline.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

struct SceneTableState {
  std::vector<Scene> scenes;  // the scene number is the index
};
extern SceneTableState gSceneTable;
void ResetSceneTable();

inline int32_t SceneCount() { return int32_t(gSceneTable.scenes.size()); }

}  // namespace glozmu
