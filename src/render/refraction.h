// Refracting objects: the screen behind the object is copied into its refraction texture, which the
// DOT3 bump pass maps with the vertices' own screen positions; four copies shifted sideways and
// tinted by light vectors are added over it, so the relief bends the picture behind. Without DOT3
// there is no refraction (the emboss pass only blends the relief over what is behind).
#pragma once

#include "mesh/scene_records.h"

namespace glozmu {

// With DOT3: grabs the window rectangle the object's box covers, widened on each side by the
// window size times `refractStrength`, sets `refractOffset` to that margin in texture units and
// `texCoords` to the vertices' window positions in texture units ((0, 0) where a vertex does not
// project). Reads the current matrices and viewport.
void PrepareRefraction(SceneObject& object);

// The four additive copies of the DOT3 pass, with unit 1 (server and client) active and its
// coordinates taking turns at +u, -u, +u +v and -v of the refraction offset. Leaves blending off
// and depth writes on; `texCoords` ends shifted until the next PrepareRefraction.
void DrawRefractedCopies(SceneObject& object);

}  // namespace glozmu
