// Particle systems as a PARSYS line creates them: the record, its first particles drawn from the
// shared run-time generator in a fixed order, and the box its particles can reach in one lifetime.
#pragma once

#include <cstdint>

#include "mesh/scene_records.h"

namespace glozmu {

struct ParticleSettings {
  float color[3] = {0, 0, 0};  // a component below 0 makes that component random per particle
  Vec3 emitter, birthVelocity, acceleration;
  int32_t particleCount = 0, lifetime = 0, lifetimeSpread = 0;
  float particleSize = 0, positionSpread = 0, velocitySpread = 0;
};

// Per particle: position (x, y, z), velocity (x, y, z), age, then the random colour components.
// A negative particle count gives no particles.
void CreateParticleSystem(ParticleSystem& system, const ParticleSettings& settings);
// One particle in that order, its age below `ages`; a random colour component is scaled by the
// negated setting when scaleRandomColour is set, else taken from [0, 1) as it is.
void SpawnParticle(Particle& particle, const ParticleSettings& settings, int32_t ages,
                   bool scaleRandomColour);

// Per axis, x first: centre + spread / 2 - 0.001 * (a random integer below round(1000 * spread)),
// so the spread comes in steps of 0.001 over (-spread / 2, spread / 2]. A spread of 0 still draws.
Vec3 SpreadAround(const Vec3& centre, float spread);

// A conservative box: the spawn box's corners moved for lifetime + spread steps with the lowest,
// the middle and the highest birth velocity. Attractors are not taken into account. A particle
// moves for no more steps than the show has frames, so at most kMaxParticleBoundSteps are taken
// (over 27 minutes at 60 frames a second, a millisecond's work; a scene of many systems living 2^31
// steps held loading for hours); false when the lifetime asked for more.
constexpr int64_t kMaxParticleBoundSteps = 100'000;
bool ComputeParticleBounds(ParticleSystem& system);

}  // namespace glozmu
