// Empty entry points of the passes whose modules have not landed yet: each is replaced by its
// module's own when that lands.
#include "render/later_passes.h"

namespace glozmu {

void DrawFurShells(Scene&, int32_t, int32_t, const Vec3*) {}

void PrepareBump(SceneObject&, int32_t, int32_t, const Vec3*) {}
void DrawBumpPasses(SceneObject&, int32_t, int32_t, const Vec3*) {}
void PrepareRefraction(SceneObject&) {}

}  // namespace glozmu
