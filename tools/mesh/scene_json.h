// A loaded scene as JSON, named by the records' own fields: what the engine holds after Load3ds.
#pragma once

#include <nlohmann/json.hpp>

#include "mesh/scene_records.h"

namespace glozmu::mesh {

nlohmann::ordered_json SceneToJson(const Scene& scene);

}  // namespace glozmu::mesh
