/*
 * Simulates fixed pools of particles and draws them as blended quads facing the active camera.
 * Each step changes a particle's velocity, moves it and counts its age down, and a particle whose
 * age runs out is refilled in place from the emitter's settings. Drawing changes no particle: it
 * derives alpha and size from the remaining age, so the two halves meet only in the pool. Both
 * bound their loops by the same clamped count.
 */
#include "render/particle_systems.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/random.h"
#include "render/attractors.h"
#include "render/billboard_axes.h"
#include "render/draw_counters.h"
#include "render/texture_binding.h"
#include "render/window_projection.h"
#include "mesh/particle_setup.h"

namespace glozmu {
namespace {

// Holds a stored count between zero and what the container really has, so loops over it stay in
// range.
int32_t Count(int32_t count, size_t size) { return int32_t(std::clamp<int64_t>(count, 0, int64_t(size))); }

// The order of these statements fixes which random number goes where; moving one changes the
// effects that follow.
void Rebirth(const ParticleSystem& s, Particle& p) {
  p.position = SpreadAround(s.spawnPosition, s.positionSpread);
  p.velocity = SpreadAround(s.birthVelocity, s.velocitySpread);
  // Summed in 64 bits and clamped, since lifetime plus extra may exceed the int32 range.
  p.age =
      int32_t(std::clamp<int64_t>(int64_t(s.lifetime) + RandomInt(s.lifetimeSpread), INT32_MIN, INT32_MAX));
  for (int c = 0; c < 3; ++c) {
    const float setting = s.colorSettings[c];
    // A negative setting asks for a random channel scaled by its magnitude: -0.8 with a draw of
    // 0.5 gives 0.4. Only such channels consume a random number.
    p.color[c] = setting >= 0 ? setting : float(-double(setting) * RandomReal());
  }
}

void DrawParticles(const ParticleSystem& s, const BillboardAxes& axes) {
  const int64_t maxAge = int64_t(s.lifetime) + s.lifetimeSpread - 1;
  // A one-step life has nothing to fade over: such particles show fully for their one frame.
  const bool singleStep = maxAge == 0;
  const float inv = singleStep ? 0.0f : float(1.0 / double(maxAge));
  const int32_t count = Count(s.particleCount, s.particles.size());
  glBegin(GL_QUADS);
  for (int32_t i = 0; i < count; ++i) {
    const Particle& p = s.particles[size_t(i)];
    // Age counts down, so alpha falls over a life. With lifetime 8 and spread 3, maxAge is 10 and
    // a particle of age 4 has alpha 0.4. Its size factor is (10 - 4) / 10 = 0.6, growing as it
    // fades, or 0.4 with invertGrowth, shrinking along with alpha.
    const float alpha = singleStep ? 1.0f : std::min(1.0f, float(double(p.age) * inv));
    glColor4f(float(0.2 + p.color[0]), float(0.2 + p.color[1]), float(0.2 + p.color[2]), alpha);
    float grow = alpha;
    if (!s.invertGrowth && !singleStep) grow = std::min(1.0f, float(double(maxAge - p.age) * inv));
    const float size = float(double(s.particleSize) * grow);
    Vec3 u = axes.up, r = axes.right;
    Vec3Scale(u, size);
    Vec3Scale(r, size);
    // Half of both edges is taken off so that the quad is centred on the particle.
    const Vec3 corner{float(p.position.x - 0.5 * (double(u.x) + r.x)),
                      float(p.position.y - 0.5 * (double(u.y) + r.y)),
                      float(p.position.z - 0.5 * (double(u.z) + r.z))};
    glTexCoord2f(1, 1);
    glVertex3f(corner.x, corner.y, corner.z);
    glTexCoord2f(1, 0);
    glVertex3f(float(double(corner.x) + u.x), float(double(corner.y) + u.y), float(double(corner.z) + u.z));
    glTexCoord2f(0, 0);
    glVertex3f(float(double(corner.x) + u.x + r.x), float(double(corner.y) + u.y + r.y),
               float(double(corner.z) + u.z + r.z));
    glTexCoord2f(0, 1);
    glVertex3f(float(double(corner.x) + r.x), float(double(corner.y) + r.y), float(double(corner.z) + r.z));
  }
  glEnd();
}

}  // namespace

void AttachParticleSystemToLight(ParticleSystem& system, const SceneLight& light) {
  // Taken before anything moves, because the spawn position is itself shifted by it. The box gets
  // the same shift and so keeps its size and its place around the emitter.
  const Vec3 delta{float(double(light.position.x) - system.spawnPosition.x),
                   float(double(light.position.y) - system.spawnPosition.y),
                   float(double(light.position.z) - system.spawnPosition.z)};
  const auto move = [&](Vec3& v) {
    v = {float(double(v.x) + delta.x), float(double(v.y) + delta.y), float(double(v.z) + delta.z)};
  };
  move(system.spawnPosition);
  if (system.hasBounds)
    for (Vec3& corner : system.bounds) move(corner);
}

void UpdateParticleSystem(ParticleSystem& system, int32_t steps) {
  const int32_t count = Count(system.particleCount, system.particles.size());
  const Vec3& g = system.acceleration;
  // Steps form the outer loop so that rebirths draw random numbers in the same order as separate
  // single-step calls would.
  for (int32_t step = 0; step < steps; ++step)
    for (int32_t i = 0; i < count; ++i) {
      Particle& p = system.particles[size_t(i)];
      PullByAttractors(p.velocity, p.position, system.attractors, system.attractorCount);
      Vec3& v = p.velocity;
      v = {float(double(v.x) + g.x), float(double(v.y) + g.y), float(double(v.z) + g.z)};
      // Uses the velocity just updated, so attraction and acceleration already count in this
      // step's move.
      p.position = {float(double(p.position.x) + v.x), float(double(p.position.y) + v.y),
                    float(double(p.position.z) + v.z)};
      // The lowest int32 value cannot be decremented without overflow; it becomes 0 and leads
      // straight to rebirth. A particle at age 1 is reborn in this step and first moves from the
      // emitter in the next.
      p.age = p.age == INT32_MIN ? 0 : p.age - 1;
      if (p.age <= 0) Rebirth(system, p);
    }
}

void DrawParticleSystems(Scene& scene) {
  BillboardAxes axes;
  if (scene.particleSystems.empty() || scene.particleSystemCount <= 0 || !ActiveCameraAxes(scene, axes))
    return;
  // Only fog is remembered, because it is switched for each system; the other states end at fixed
  // values.
  const GLboolean fog = glIsEnabled(GL_FOG);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  // Without depth writes the quads cannot hide one another, whatever order the pool holds them in.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  WindowProjection view;
  // Read once for all systems, so the matrices must already hold the scene's view.
  ReadWindowProjection(view);
  const int32_t systems = Count(scene.particleSystemCount, scene.particleSystems.size());
  for (int32_t i = 0; i < systems; ++i) {
    const ParticleSystem& s = scene.particleSystems[size_t(i)];
    if (!s.enabled) continue;
    if (s.hasBounds && BoxOutsideView(view, s.bounds)) continue;
    ++gDrawCounters.particleSystemCounter;
    // Two triangles per quad, counted only for systems that pass the box test.
    gDrawCounters.polygonCounter += 2 * Count(s.particleCount, s.particles.size());
    // Fog suits only plainly blended quads; additive light would be tinted by it.
    if (scene.fogEnabled && s.blendSource == GL_SRC_ALPHA && s.blendDest == GL_ONE_MINUS_SRC_ALPHA)
      glEnable(GL_FOG);
    else
      glDisable(GL_FOG);
    BindTextureWithEnvMode(s.texture, s.textureEnvMode);
    glBlendFunc(GLenum(s.blendSource), GLenum(s.blendDest));
    DrawParticles(s, axes);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
  if (fog)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
}

}  // namespace glozmu
