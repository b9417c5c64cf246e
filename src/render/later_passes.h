// The passes the scene renderer and the object drawing call into that live in modules of their
// own still to come: fur shells, bump mapping and refraction. Until a module
// lands, its entry points here do nothing, so that the calls already sit where they belong.
#pragma once

#include <cstdint>

#include "scene/scene_records.h"

namespace glozmu {

// Fur shells of a visible fur object, drawn in the blended pass.
void DrawFurShells(Scene& scene, int32_t objectIndex, int32_t frame, const Vec3* objectSpaceLights);

// Bump mapping (the animated bump image, then the emboss or DOT3 passes that also draw the base
// texture) and refraction (texture coordinates from the view).
void PrepareBump(SceneObject& object, int32_t frame, int32_t lightCount, const Vec3* objectSpaceLights);
void DrawBumpPasses(SceneObject& object, int32_t frame, int32_t lightCount, const Vec3* objectSpaceLights);
void PrepareRefraction(SceneObject& object);

}  // namespace glozmu
