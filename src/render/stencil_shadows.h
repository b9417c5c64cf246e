// Stencil shadow volumes with depth-pass counting. A shadow-casting object extrudes its silhouette
// edges 100 units away from each light (in object space); the volumes are counted into the stencil
// buffer with colour and depth writes off, and a black screen quad of alpha `shadowStrength`
// darkens every pixel whose count is not zero. With `additiveShadows` every light has its own
// count and quad, so places shadowed from several lights get darker.
//
// The volumes have no caps: the viewer must stay outside all of them, which the caster tests make
// sure of by dropping, for the frame, casters that may put the viewer inside their volume.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// The caster tests set `shadowLightFlags` (one per light) from the screen corners of the bounding
// box: window x and y from the viewport centre, window depth. For a caster outside the view a
// light keeps its flag unless its shadow cannot reach the screen (the light off screen, the box
// wholly across the centre from it, wholly farther out than it, or between the viewer and it);
// true when any light kept its flag. For a caster in view every light keeps its flag unless
// the box lies between the viewer and that light; a box around the screen centre that crosses the
// near plane casts nothing.
bool OffScreenShadowTests(SceneObject& object, const Scene& scene, const Vec3 screenCorners[8]);
void VisibleShadowTests(SceneObject& object, const Scene& scene, const Vec3 screenCorners[8]);

// Bit 15 - j of each face's flag word: the face looks towards light j (for the flagged lights; the
// low byte is never touched). Nothing without light positions.
void UpdateShadowFaceFlags(SceneObject& object, const Scene& scene, const Vec3* objectSpaceLights);

// The volume sides of one object for light `lightIndex`, or for every flagged light when it is
// negative: one quad per silhouette edge, wound the way the lit face runs along it, so that the
// outside of the volume faces front.
void DrawShadowVolumes(const Scene& scene, const SceneObject& object, const Vec3* objectSpaceLights,
                       int32_t lightIndex);

// Counts object i's volumes into the stencil buffer under its hierarchy: front faces increment,
// then with the winding flipped the back faces decrement, both saturating, so a ray that leaves a
// volume it never entered (through the open far end, or past a side the near plane cut away)
// stays at 0 instead of wrapping to a count that would darken it.
void CountShadowVolumes(Scene& scene, int32_t i, int32_t frame, int32_t lightIndex);

// The stencil pass after the opaque objects. The stencil buffer must hold 0 where it starts; the
// additive variant clears it between lights. It ends with the stencil test off (whatever was on
// before: nothing drawn later is masked by the counts), the stencil function not-equal 0 with
// keep operations, colour writes, culling, counter-clockwise front faces, depth writes and 2D
// texturing on, blending off.
void DrawShadowPass(Scene& scene, int32_t frame);

}  // namespace glozmu
