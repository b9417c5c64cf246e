// The passes the scene renderer and the object drawing call into that live in modules of their
// own: lights and glows, particles, flexible objects, stencil shadows, fur shells, LOD terrain,
// bump mapping and refraction. Until a module lands, its entry points here do nothing, so that
// the calls already sit where they belong.
#pragma once

#include <cstdint>

#include "scene/scene_records.h"

namespace glozmu {

// Lights: motion, GL_POSITION under the current camera matrix, screen positions; glows and flares.
void UpdateLights(Scene& scene, int32_t frame, int32_t elapsed);
void DrawLightGlows(Scene& scene, int32_t frame, int32_t elapsed);

// Particle systems: a system named like a light follows it; simulation steps; drawing.
void AttachParticleSystemToLight(ParticleSystem& system, const SceneLight& light);
void UpdateParticleSystem(ParticleSystem& system, int32_t steps);
void DrawParticleSystems(Scene& scene);

// Flexible objects: `steps` integration steps of length dt (method 2: Runge-Kutta).
void FlexStep(Scene& scene, int32_t objectIndex, int32_t steps, float dt, int32_t method);

// Stencil shadows. The two caster tests set `shadowLightFlags` from the screen corners of the
// bounding box (window x and y from the viewport centre, window depth); the off-screen one tells
// whether any light kept its flag. The pass draws the volumes of every visible caster and darkens
// what they enclose.
bool OffScreenShadowTests(SceneObject& object, const Scene& scene, const Vec3 screenCorners[8]);
void VisibleShadowTests(SceneObject& object, const Scene& scene, const Vec3 screenCorners[8]);
void UpdateShadowFaceFlags(SceneObject& object, const Scene& scene, const Vec3* objectSpaceLights);
void DrawShadowPass(Scene& scene, int32_t frame);

// Fur shells of a visible fur object, drawn in the blended pass.
void DrawFurShells(Scene& scene, int32_t objectIndex, int32_t frame, const Vec3* objectSpaceLights);

// Rebuilds and draws a generated terrain and the objects placed on it.
void DrawLodTerrain(LodTerrain& terrain, int32_t frame, const Vec3& cameraPosition);

// Bump mapping (the animated bump image, then the emboss or DOT3 passes that also draw the base
// texture) and refraction (texture coordinates from the view).
void PrepareBump(SceneObject& object, int32_t frame, int32_t lightCount, const Vec3* objectSpaceLights);
void DrawBumpPasses(SceneObject& object, int32_t frame, int32_t lightCount, const Vec3* objectSpaceLights);
void PrepareRefraction(SceneObject& object);

}  // namespace glozmu
