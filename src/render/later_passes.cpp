// Empty entry points of the passes whose modules have not landed yet: each is replaced by its
// module's own when that lands.
#include "render/later_passes.h"

namespace glozmu {

void UpdateLights(Scene&, int32_t, int32_t) {}
void DrawLightGlows(Scene&, int32_t, int32_t) {}

void AttachParticleSystemToLight(ParticleSystem&, const SceneLight&) {}
void UpdateParticleSystem(ParticleSystem&, int32_t) {}
void DrawParticleSystems(Scene&) {}

void FlexStep(Scene&, int32_t, int32_t, float, int32_t) {}

bool OffScreenShadowTests(SceneObject&, const Scene&, const Vec3[8]) { return false; }
void VisibleShadowTests(SceneObject&, const Scene&, const Vec3[8]) {}
void UpdateShadowFaceFlags(SceneObject&, const Scene&, const Vec3*) {}
void DrawShadowPass(Scene&, int32_t) {}

void DrawFurShells(Scene&, int32_t, int32_t, const Vec3*) {}

void DrawLodTerrain(LodTerrain&, int32_t, const Vec3&) {}

void PrepareBump(SceneObject&, int32_t, int32_t, const Vec3*) {}
void DrawBumpPasses(SceneObject&, int32_t, int32_t, const Vec3*) {}
void PrepareRefraction(SceneObject&) {}

}  // namespace glozmu
