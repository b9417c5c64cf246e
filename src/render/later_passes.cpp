// Empty entry points of the passes whose modules have not landed yet: each is replaced by its
// module's own when that lands.
#include "render/later_passes.h"

namespace glozmu {

bool OffScreenShadowTests(SceneObject&, const Scene&, const Vec3[8]) { return false; }
void VisibleShadowTests(SceneObject&, const Scene&, const Vec3[8]) {}
void UpdateShadowFaceFlags(SceneObject&, const Scene&, const Vec3*) {}
void DrawShadowPass(Scene&, int32_t) {}

void DrawLodTerrain(LodTerrain&, int32_t, const Vec3&) {}

}  // namespace glozmu
