// The scene's point lights: each follows its key track (or its attractors), is set as an OpenGL
// positional light, and shows a glow with six rotating, pulsing streaks whose brightness
// (flareFade, kept between frames) rises while nothing hides the light and falls while scene
// geometry in the depth buffer covers it.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// Under the camera's model-view matrix: moves every light (attractors step `elapsed` times, none
// when elapsed <= 0; otherwise the track at `frame`), sets GL_LIGHT0 + i's position, and records
// where it lands in the window (screenPosition relative to the viewport's centre, flareVisible).
void UpdateLights(Scene& scene, int32_t frame, int32_t elapsed);

// After everything that hides lights is drawn: each light's glow, its visibility from one depth
// value read back at its window position, its fade (+0.04 a frame when seen, -0.01 when hidden;
// a light outside the view counts as seen), and its streaks. Nothing without a valid active camera.
// Leaves lighting on, culling on, depth writes on and blending off.
void DrawLightGlows(Scene& scene, int32_t frame, int32_t elapsed);

// A quad with corners at 0, A, A + B and B (texture (0, 0), (0, 1), (1, 1), (1, 0)), moved so that
// it is centred on the current origin; the translation stays on the current matrix. Counts as two
// polygons.
void DrawBillboard(const Vec3& a, const Vec3& b);

}  // namespace glozmu
