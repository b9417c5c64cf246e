// The build step of a scene, run when the next scene starts and at the end of the script.
#pragma once

#include "mesh/scene_records.h"

namespace glozmu {

// Box culling, edge lists, a soft body's strips and the shape ring of its fur, tangents.
void FinishScene(Scene& scene);

}  // namespace glozmu
