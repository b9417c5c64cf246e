/*
 * Fills a particle system from its settings, draws the starting state of its particles and sweeps
 * out the box they can reach. CreateParticleSystem copies the settings and calls SpawnParticle for
 * each particle, which places position and velocity through SpreadAround. All draws come from one
 * shared generator, so adding, dropping or reordering a draw changes every value after it.
 * ComputeParticleBounds uses no random numbers and reads just the fields that CreateParticleSystem
 * has set.
 */
#include "mesh/particle_setup.h"

#include <algorithm>

#include "core/random.h"
#include "core/rounding.h"

namespace glozmu {
namespace {

// spread / 2 minus a random multiple of 0.001 below round(spread * 1000): (-spread/2, spread/2],
// and for a negative spread [spread/2, -spread/2) (the multiple is then at most 0).
float SpreadOffset(float centre, float spread, int32_t steps) {
  // A spread of 0.01 gives 10 steps, so the offset runs from 0.005 down to 0.005 - 0.009 = -0.004.
  return float(double(centre) + double(spread) * 0.5 - double(RandomInt(steps)) * 0.001);
}

// Rounding rather than truncating matters because 0.01f * 1000 lies slightly below 10 and would
// lose a step.
int32_t SpreadSteps(float spread) { return RoundToInt32(double(spread) * 1000); }

}  // namespace

Vec3 SpreadAround(const Vec3& centre, float spread) {
  const int32_t steps = SpreadSteps(spread);
  Vec3 v;
  // One statement per axis fixes the order of the draws as x, y, z.
  v.x = SpreadOffset(centre.x, spread, steps);
  v.y = SpreadOffset(centre.y, spread, steps);
  v.z = SpreadOffset(centre.z, spread, steps);
  return v;
}

void CreateParticleSystem(ParticleSystem& system, const ParticleSettings& s) {
  const int32_t count = std::max(0, s.particleCount);
  system.particles.assign(size_t(count), Particle{});
  system.blendSource = kBlendSrcAlpha;
  system.blendDest = kBlendOne;
  system.attractorCount = 0;
  system.particleCount = count;
  system.lifetime = s.lifetime;
  system.lifetimeSpread = s.lifetimeSpread;
  system.particleSize = s.particleSize;
  system.positionSpread = s.positionSpread;
  system.velocitySpread = s.velocitySpread;
  system.spawnPosition = s.emitter;
  system.birthVelocity = s.birthVelocity;
  system.acceleration = s.acceleration;
  std::copy(s.color, s.color + 3, system.colorSettings);
  system.hasBounds = 0;
  system.enabled = 1;
  system.invertGrowth = 1;

  // The sum is taken in 64 bits because two large 32-bit settings could overflow, then limited to
  // the range SpawnParticle accepts.
  const int32_t ages =
      int32_t(std::clamp<int64_t>(int64_t(s.lifetime) + s.lifetimeSpread, INT32_MIN, INT32_MAX));
  for (Particle& p : system.particles) SpawnParticle(p, s, ages, true);
}

void SpawnParticle(Particle& p, const ParticleSettings& s, int32_t ages, bool scaleRandomColour) {
  p.position = SpreadAround(s.emitter, s.positionSpread);
  p.velocity = SpreadAround(s.birthVelocity, s.velocitySpread);
  p.age = RandomInt(ages);
  for (int c = 0; c < 3; ++c) {
    // Only a negative component uses up a draw. With scaling, -0.5 gives half the random value; a
    // fixed 0.3 becomes 0.5 without touching the generator.
    if (s.color[c] < 0)
      p.color[c] = float(RandomReal() * (scaleRandomColour ? -double(s.color[c]) : 1.0));
    else
      p.color[c] = float(double(s.color[c]) + 0.2);
  }
}

bool ComputeParticleBounds(ParticleSystem& system) {
  system.hasBounds = 1;
  const double a = double(system.positionSpread) * 0.5;
  const double s = double(system.velocitySpread) * 0.5;
  const Vec3& p = system.spawnPosition;
  const Vec3& v = system.birthVelocity;
  const Vec3 pMin{float(p.x - a), float(p.y - a), float(p.z - a)};
  const Vec3 pMax{float(p.x + a), float(p.y + a), float(p.z + a)};
  Vec3 velocities[3] = {
      {float(v.x - s), float(v.y - s), float(v.z - s)}, v, {float(v.x + s), float(v.y + s), float(v.z + s)}};
  // Three copies of each extreme corner, so that i % 3 below pairs both corners with the lowest,
  // the middle and the highest velocity.
  Vec3 points[6] = {pMin, pMin, pMin, pMax, pMax, pMax};
  float lo[3] = {kBoxStart, kBoxStart, kBoxStart};
  float hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
  const int64_t asked = int64_t(system.lifetime) + system.lifetimeSpread;
  const int64_t steps = std::min(asked, kMaxParticleBoundSteps);
  const Vec3& g = system.acceleration;
  // Points are measured before they move, so the spawn box is included and the position after the
  // last step is not. With no steps the box keeps its inverted start values.
  for (int64_t step = 0; step < steps; ++step) {
    for (const Vec3& q : points) {
      const float c[3] = {q.x, q.y, q.z};
      for (int j = 0; j < 3; ++j) {
        lo[j] = std::min(lo[j], c[j]);
        hi[j] = std::max(hi[j], c[j]);
      }
    }
    // Velocity changes before position, so the first move already includes one step of
    // acceleration.
    for (Vec3& w : velocities)
      w = Vec3{float(double(w.x) + g.x), float(double(w.y) + g.y), float(double(w.z) + g.z)};
    for (int i = 0; i < 6; ++i) {
      const Vec3& w = velocities[i % 3];
      points[i] = Vec3{float(double(points[i].x) + w.x), float(double(points[i].y) + w.y),
                       float(double(points[i].z) + w.z)};
    }
  }
  BoxCorners(lo, hi, system.bounds);
  return steps == asked;
}

}  // namespace glozmu
