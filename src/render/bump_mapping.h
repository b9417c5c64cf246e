// Per-pixel relief of objects with a bump map, lit from the scene's lights in object space. With
// DOT3 the combiner takes the dot product of a normal map and the light vector packed into each
// vertex's colour; without it, embossing adds the inverted height map shifted towards the light to
// the height map itself. An object with a bump image gets moving ripples: every frame the image is
// averaged with shifted copies of itself and uploaded over the bump textures.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

// Working images of the ripple animation, kept between frames so that animating allocates nothing
// once they fit the largest bump image.
struct BumpMappingState {
  std::vector<uint32_t> source, first, second, result;
};
extern BumpMappingState gBumpMapping;
void ResetBumpMapping();

// For a visible, non-dummy bump-mapped object: animates the bump image (when it has one) into the
// bump textures, then gives every vertex its light vector L, the mean of the unit directions to the
// lights (without DOT3 only those in front of the vertex's surface). DOT3 packs L into `tangents`
// as the colour 0.5 x (1 + L); embossing shifts `texCoords2` from `texCoords` by 0.006 x (tangent . L,
// binormal . L).
void PrepareBump(SceneObject& object, int32_t frame, int32_t lightCount, const Vec3* objectSpaceLights);

// The base pass of a bump-mapped object: the relief, the base texture over it and, with DOT3 and a
// refraction map, the refracted picture. Leaves unit 0 active with its environment at GL_MODULATE
// after the DOT3 path; blending, depth writes and the fog colour end as they were set before.
void DrawBumpPasses(SceneObject& object);

}  // namespace glozmu
