// Morphing scenes: the MORPH key of a 3DS section turns every object of the scene into a vertex
// frame of its first one.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// All objects of the scene become morph targets of its first one (scaled, pivot applied).
void MorphScene(Scene& scene, const Vec3& scale, int32_t n);

}  // namespace glozmu
