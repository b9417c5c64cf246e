// The passes the scene renderer and the object drawing call into that live in modules of their
// own still to come: stencil shadows, fur shells, LOD terrain, bump mapping and refraction. Until a module
// lands, its entry points here do nothing, so that the calls already sit where they belong.
#pragma once

#include <cstdint>

#include "scene/scene_records.h"

namespace glozmu {

// Stencil shadows. The two caster tests set `shadowLightFlags` from the screen corners of the
// bounding box (window x and y from the viewport centre, window depth); the off-screen one tells
// whether any light kept its flag. The pass draws the volumes of every visible caster and darkens
// what they enclose.
bool OffScreenShadowTests(SceneObject& object, const Scene& scene, const Vec3 screenCorners[8]);
void VisibleShadowTests(SceneObject& object, const Scene& scene, const Vec3 screenCorners[8]);
void UpdateShadowFaceFlags(SceneObject& object, const Scene& scene, const Vec3* objectSpaceLights);
void DrawShadowPass(Scene& scene, int32_t frame);

// Rebuilds and draws a generated terrain and the objects placed on it.
void DrawLodTerrain(LodTerrain& terrain, int32_t frame, const Vec3& cameraPosition);

}  // namespace glozmu
