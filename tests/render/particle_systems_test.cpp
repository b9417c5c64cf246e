/*
 * Steps particle systems from a fixed random state and checks the particle data they leave, then
 * draws one-particle systems through a GL context and reads the pixels back. The first group needs
 * no GL: an update ages and moves the particles, pulls them by attractors and gives those whose
 * age ran out a new birth from the global generator. The second group sets an age by hand and
 * draws without stepping, so brightness and width depend on that age alone. Both groups share the
 * global generator, and the drawing tests also share the draw counters, so their set-up resets
 * these first.
 */
#include "render/particle_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/random.h"
#include "render/draw_counters.h"
#include "render/scene_view.h"
#include "mesh/particle_setup.h"

namespace glozmu {
namespace {

// Settings not listed here keep their defaults. Later position checks rely on the emitter at (1,
// 2, 3).
ParticleSystem MakeSystem(int32_t count, int32_t lifetime, int32_t spread) {
  ParticleSettings s;
  s.particleCount = count;
  s.lifetime = lifetime;
  s.lifetimeSpread = spread;
  s.emitter = {1, 2, 3};
  s.particleSize = 1;
  ParticleSystem system;
  CreateParticleSystem(system, s);
  return system;
}

class ParticleSimulation : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRandom();
    // Seeded after the reset, so each test starts from this state whatever ran before it.
    gRandom.state = 777;
  }
};

TEST_F(ParticleSimulation, StillEmitterKeepsParticlesOnItAndRebirthKeepsTheCount) {
  ParticleSystem system = MakeSystem(40, 3, 4);
  for (int step = 0; step < 30; ++step) {
    UpdateParticleSystem(system, 1);
    ASSERT_EQ(system.particles.size(), 40u);
    EXPECT_EQ(system.particleCount, 40);
    for (const Particle& p : system.particles) {
      EXPECT_TRUE(Vec3Equal(p.position, Vec3{1, 2, 3}));
      EXPECT_GE(p.age, 1);  // every particle whose age ran out was born again
      // A birth age is the lifetime plus a draw below the spread: 3 + 3 = 6 at most.
      EXPECT_LE(p.age, 3 + 4 - 1);
    }
  }
}

TEST_F(ParticleSimulation, FiveStepsAreFiveSingleSteps) {
  ParticleSettings s;
  s.particleCount = 64;
  s.lifetime = 2;
  s.lifetimeSpread = 3;
  s.positionSpread = 0.5f;
  s.velocitySpread = 0.25f;
  s.birthVelocity = {0.1f, 0, 0.2f};
  s.acceleration = {0, 0, -0.01f};
  s.color[0] = -1;
  s.color[1] = 0.5f;
  s.color[2] = -0.25f;
  ParticleSystem once;
  CreateParticleSystem(once, s);
  once.attractors = {{{0, 0, 1, 0.02f}}, {{1, 1, 1, -0.01f}}};
  once.attractorCount = 2;
  // Copied before any update, so both systems start from identical particles.
  ParticleSystem stepped = once;
  const uint32_t start = gRandom.state;
  UpdateParticleSystem(once, 5);
  const uint32_t afterOnce = gRandom.state;
  // Both systems draw from the one global generator, so it is rewound before the second run.
  gRandom.state = start;
  for (int i = 0; i < 5; ++i) UpdateParticleSystem(stepped, 1);
  EXPECT_EQ(gRandom.state, afterOnce);
  ASSERT_EQ(once.particles.size(), stepped.particles.size());
  // A byte comparison allows no rounding difference and needs the particles in the same order.
  EXPECT_EQ(
      std::memcmp(once.particles.data(), stepped.particles.data(), once.particles.size() * sizeof(Particle)),
      0);
  EXPECT_NE(afterOnce, start);  // rebirths drew from the generator
}

TEST_F(ParticleSimulation, RebirthSpreadsInThousandthsAndDrawsRandomColours) {
  ParticleSystem system = MakeSystem(500, 1, 0);  // everyone is born again every step
  system.positionSpread = 2;
  system.colorSettings[0] = -1;
  system.colorSettings[1] = 0.3f;
  system.colorSettings[2] = -0.5f;
  UpdateParticleSystem(system, 1);
  float lo = 10, hi = -10;
  for (const Particle& p : system.particles) {
    // 1 + 1 - r * 0.001 for r in 0 .. 1999: from 0.001 up to 2.
    const double offset = double(p.position.x) - 1;
    EXPECT_GE(offset, -0.999 - 1e-6);
    EXPECT_LE(offset, 1.0);
    // Recovers the draw from the position: x = 1.5 is an offset of 0.5, hence r = 500. A
    // fractional result would mean a step other than a thousandth.
    const double r = (1.0 - offset) / 0.001;
    EXPECT_NEAR(r, std::round(r), 1e-3);
    lo = std::min(lo, p.position.x);
    hi = std::max(hi, p.position.x);
    EXPECT_TRUE(Vec3Equal(p.velocity, Vec3{}));
    EXPECT_EQ(p.age, 1);
    // A negative colour setting is a range to draw from, so -1 gives 0 up to 1 and -0.5 gives 0 up
    // to 0.5. A positive one is used as it is.
    EXPECT_GE(p.color[0], 0.0f);
    EXPECT_LT(p.color[0], 1.0f);
    EXPECT_EQ(p.color[1], 0.3f);  // constant channels carry no 0.2 after a rebirth
    EXPECT_GE(p.color[2], 0.0f);
    EXPECT_LT(p.color[2], 0.5f);
  }
  EXPECT_LT(lo, 0.1f);  // the draws cover the range
  EXPECT_GT(hi, 1.9f);
}

TEST_F(ParticleSimulation, AttractorsPullByStrengthOverDistanceSquared) {
  const struct {
    std::array<float, 4> attractor;
    Vec3 velocity;  // after one step from rest at the origin
  } cases[] = {
      {{2, 0, 0, 0.4f}, {0.2f, 0, 0}},    // d (2, 0, 0), r2 4: d * 0.1
      {{0, 0, -1, 0.5f}, {0, 0, -0.5f}},  // r2 1
      {{0.01f, 0.01f, 0, 5}, {0, 0, 0}},  // r2 0.0002: too close to pull
      {{0, 3, 4, -25}, {0, -3, -4}},      // r2 25: repelled
  };
  for (const auto& c : cases) {
    ParticleSystem system = MakeSystem(1, 100, 0);
    system.particles[0].position = {};
    system.particles[0].velocity = {};
    // Old enough to live through the step; a rebirth would overwrite the velocity under test.
    system.particles[0].age = 50;
    system.attractors = {c.attractor};
    system.attractorCount = 1;
    UpdateParticleSystem(system, 1);
    const Particle& p = system.particles[0];
    EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-6);
    EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-6);
    EXPECT_NEAR(p.velocity.z, c.velocity.z, 1e-6);
    EXPECT_TRUE(Vec3Equal(p.position, p.velocity));  // moved by the new velocity
  }
}

TEST_F(ParticleSimulation, CountsBeyondTheArraysAreCut) {
  ParticleSystem system = MakeSystem(3, 2, 0);
  // The counts are fields apart from the vectors. Looping to 1000 or 7 would run past three
  // particles and an empty attractor list.
  system.particleCount = 1000;
  system.attractorCount = 7;  // none stored
  UpdateParticleSystem(system, 4);
  EXPECT_EQ(system.particles.size(), 3u);
}

TEST_F(ParticleSimulation, AttachedEmitterJumpsToTheLightAndLivingParticlesStay) {
  ParticleSystem system = MakeSystem(10, 5, 0);
  ComputeParticleBounds(system);
  // Taken before the attach, which moves the box in place by light minus emitter: (-4, 0.5, 10) -
  // (1, 2, 3) = (-5, -1.5, 7).
  const Vec3 corner = system.bounds[6];
  const std::vector<Particle> before = system.particles;
  SceneLight light;
  light.position = {-4, 0.5f, 10};
  AttachParticleSystemToLight(system, light);
  EXPECT_TRUE(Vec3Equal(system.spawnPosition, light.position));
  EXPECT_FLOAT_EQ(system.bounds[6].x, corner.x - 5);
  EXPECT_FLOAT_EQ(system.bounds[6].y, corner.y - 1.5f);
  EXPECT_FLOAT_EQ(system.bounds[6].z, corner.z + 7);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(Vec3Equal(system.particles[i].position, before[i].position));
  UpdateParticleSystem(system, 5);  // every first age is below 5: all are born again on the light
  for (const Particle& p : system.particles) EXPECT_TRUE(Vec3Equal(p.position, light.position));
}

// Drawing: one particle at a known age seen by the test view, additive so that the window shows
// (0.2 + colour) x alpha; its quad's width shows the size.
class ParticleDrawing : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip or failure in the base set-up only returns from that function, so it is tested here
    // before any GL call.
    if (IsSkipped() || HasFatalFailure()) return;
    // Tests call this set-up again midway, so systems from an earlier case must go.
    scene = Scene{};
    ResetRandom();
    ResetDrawCounters();
    testing::AddViewCamera(scene);
    testing::SetViewMatrices();
  }
  // The reference points into the scene's vector: adding another system may reallocate it, so
  // finish with one before adding the next.
  ParticleSystem& AddSystem(int32_t lifetime, int32_t spread, const Vec3& at, float size) {
    ParticleSystem system = MakeSystem(1, lifetime, spread);
    system.particleSize = size;
    system.particles[0].position = at;
    system.particles[0].color[0] = 0.6f;
    system.blendSource = GL_SRC_ALPHA;
    system.blendDest = GL_ONE;
    scene.particleSystems.push_back(system);
    scene.particleSystemCount = int32_t(scene.particleSystems.size());
    return scene.particleSystems.back();
  }
  Scene scene;
};

// maxAge is lifetime + spread - 1, so 10 and 0 give 9, and age 5 gives alpha 5/9. Where maxAge is
// 0, as for 1 and 0 or 0 and 1, there is nothing to divide by and the particle is opaque at full
// size.
TEST_F(ParticleDrawing, AlphaAndSizeFollowTheAge) {
  const struct {
    int32_t lifetime, spread, age;
    uint8_t invertGrowth;
    float alpha, grow;
  } cases[] = {
      {10, 0, 10, 1, 1.0f, 1.0f},         // 10/9 clamped
      {10, 0, 5, 1, 5.0f / 9, 5.0f / 9},  // growth inverted: the size follows the alpha
      {10, 0, 5, 0, 5.0f / 9, 4.0f / 9},  // (maxAge - age) / maxAge
      {10, 0, 10, 0, 1.0f, -1.0f / 9},    // a small mirrored quad just after birth
      {6, 5, 4, 1, 0.4f, 0.4f},           // maxAge 10
      {1, 0, 1, 1, 1.0f, 1.0f},           // one-step life: opaque, full size
      {1, 0, 1, 0, 1.0f, 1.0f},          {0, 1, 1, 0, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    ParticleSystem& s = AddSystem(c.lifetime, c.spread, {0, 0, 0}, 4);
    s.particles[0].age = c.age;
    s.invertGrowth = c.invertGrowth;
    DrawParticleSystems(scene);
    const int width = testing::LitWidth(0);
    // The width is compared without its sign, since a mirrored quad lights pixels too: -1/9 of
    // size 4 is about 0.44 units.
    EXPECT_NEAR(width, std::abs(c.grow) * 4 * testing::kPixelsPerUnit, 2) << c.lifetime << "/" << c.age;
    EXPECT_NEAR(testing::RedAt(128, 128), 0.8 * c.alpha * 255, 2) << c.lifetime << "/" << c.age;
    // Blending adds to what is there, so a leftover picture would brighten the next case.
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

TEST_F(ParticleDrawing, QuadsFaceTheCameraAtTheirParticles) {
  // Age 9 equals maxAge, so alpha is 1 and red is about 0.8 * 255 = 204.
  AddSystem(10, 0, {2, 5, -1}, 0.5f).particles[0].age = 9;
  DrawParticleSystems(scene);
  // The camera looks along +y: a square of 16 x 16 pixels around (2, -1) and nothing elsewhere.
  const int x = testing::WindowX(2), y = testing::WindowY(-1);
  EXPECT_GT(testing::RedAt(x, y), 150);
  // Half the square is 8 pixels, so 7 is still inside and 9 is outside.
  EXPECT_GT(testing::RedAt(x + 7, y + 7), 150);
  EXPECT_EQ(testing::RedAt(x + 9, y), 0);
  EXPECT_EQ(testing::RedAt(x, y - 9), 0);
  EXPECT_EQ(testing::RedAt(128, 128), 0);
  EXPECT_EQ(testing::LitWidth(-1), 16);
}

TEST_F(ParticleDrawing, SystemsWithTheirBoxOffScreenAreSkipped) {
  ParticleSystem& off = AddSystem(10, 0, {0, 0, 2}, 1);
  off.particles[0].age = 9;
  ComputeParticleBounds(off);
  // Only the box moves. The particle would still be visible, so a dark row shows that the box
  // decides.
  for (Vec3& corner : off.bounds) corner.x += 20;  // the box lies right of the view; the particle not
  AddSystem(10, 0, {0, 0, -2}, 1).particles[0].age = 9;
  DrawParticleSystems(scene);
  EXPECT_EQ(testing::LitWidth(2), 0);
  EXPECT_EQ(testing::LitWidth(-2), 32);
  EXPECT_EQ(gDrawCounters.particleSystemCounter, 1);
  // The one system drawn has one quad, counted as two triangles.
  EXPECT_EQ(gDrawCounters.polygonCounter, 2);
}

TEST_F(ParticleDrawing, StateAfterTheDrawAndNothingWithoutACamera) {
  AddSystem(10, 0, {0, 0, 0}, 1).particles[0].age = 9;
  // Run with fog off and on, because the draw must restore the caller's setting rather than force
  // one.
  for (bool fog : {false, true}) {
    fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
    DrawParticleSystems(scene);
    EXPECT_EQ(glIsEnabled(GL_FOG), fog);
    testing::ExpectStateAfterEffects();
  }
  // Also zeroes the draw counters, so the final count covers only the draw without a camera.
  SetUp();
  AddSystem(10, 0, {0, 0, 0}, 1).particles[0].age = 9;
  scene.activeCamera = 1;  // no such camera
  DrawParticleSystems(scene);
  EXPECT_EQ(testing::LitWidth(0), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(gDrawCounters.particleSystemCounter, 0);
}

}  // namespace
}  // namespace glozmu
