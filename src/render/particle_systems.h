// Particle systems of a scene: fixed pools of particles born at an emitter with a random spread,
// moved by a constant acceleration and point attractors, aged by one each step and reborn when
// their age runs out; drawn as quads facing the active camera whose alpha and size follow the age.
// The simulation only touches the particles already there: nothing is allocated per frame.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

// Moves the emitter (and the culling box, if any) onto the light. Living particles stay put.
void AttachParticleSystemToLight(ParticleSystem& system, const SceneLight& light);

// `steps` whole steps (none when steps < 1); five steps are exactly five single steps. Rebirth
// draws from the shared run-time generator: position x, y, z, velocity x, y, z, extra life, then
// the random colour channels.
void UpdateParticleSystem(ParticleSystem& system, int32_t steps);

// Every enabled system, facing the active camera, in one quad batch each; a system whose culling
// box lies wholly beyond one side of the view is skipped. Nothing without a valid active camera.
// A system whose particles live a single step (lifetime + lifetimeSpread = 1, so no age to fade
// over) draws them fully opaque at full size. Leaves lighting on, culling on, depth writes on,
// blending off and fog as it found it.
void DrawParticleSystems(Scene& scene);

}  // namespace glozmu
