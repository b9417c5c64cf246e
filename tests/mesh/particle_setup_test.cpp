#include "mesh/particle_setup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/random.h"

namespace glozmu {
namespace {

class ParticleSetup : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandom(); }
};

TEST_F(ParticleSetup, DrawsPositionVelocityAgeAndColourInOrder) {
  ParticleSettings s;
  s.color[0] = -1.0f;
  s.color[1] = 0.5f;
  s.color[2] = -0.5f;
  s.emitter = {1, 2, 3};
  s.birthVelocity = {0, 1, 0};
  s.particleCount = 50;
  s.lifetime = 10;
  s.positionSpread = 1.0f;
  s.velocitySpread = 0.25f;
  ParticleSystem system;
  CreateParticleSystem(system, s);
  ASSERT_EQ(system.particles.size(), 50u);
  EXPECT_EQ(system.blendSource, 770);
  EXPECT_EQ(system.blendDest, 1);
  EXPECT_EQ(system.invertGrowth, 1);

  // The same draws, one after the other, reproduce every particle.
  ResetRandom();
  for (const Particle& p : system.particles) {
    const float expected[3] = {float(1 + 0.5 - RandomInt(1000) * 0.001),
                               float(2 + 0.5 - RandomInt(1000) * 0.001),
                               float(3 + 0.5 - RandomInt(1000) * 0.001)};
    EXPECT_EQ(p.position.x, expected[0]);
    EXPECT_EQ(p.position.y, expected[1]);
    EXPECT_EQ(p.position.z, expected[2]);
    EXPECT_GT(p.position.x, 0.5f - 1e-6f);
    EXPECT_LE(p.position.x, 1.5f);
    for (int i = 0; i < 3; ++i) RandomInt(250);
    const int32_t age = RandomInt(10);
    EXPECT_EQ(p.age, age);
    EXPECT_LE(p.age, 9);
    EXPECT_EQ(p.color[0], float(RandomReal() * 1.0));
    EXPECT_EQ(p.color[1], float(0.5 + 0.2));  // no draw for a fixed component
    EXPECT_EQ(p.color[2], float(RandomReal() * 0.5));
  }
}

// A negative spread spreads the particles over [spread/2, -spread/2) around the emitter, on the
// negative side of the rule's half-spread, instead of putting them all at emitter - 0.5.
TEST_F(ParticleSetup, NegativeSpreadSpreadsToo) {
  ParticleSettings s;
  s.emitter = {1, 2, 3};
  s.particleCount = 200;
  s.lifetime = 10;
  s.positionSpread = -1.0f;
  ParticleSystem system;
  CreateParticleSystem(system, s);
  float lo = 10, hi = -10;
  for (const Particle& p : system.particles) {
    lo = std::min(lo, p.position.x);
    hi = std::max(hi, p.position.x);
  }
  EXPECT_GE(lo, 0.5f);
  EXPECT_LT(hi, 1.5f);
  EXPECT_GT(hi - lo, 0.8f);
}

TEST_F(ParticleSetup, NoSpreadSitsOnTheEmitterAndBoundsFollowTheMotion) {
  ParticleSettings s;
  s.emitter = {1, 2, 3};
  s.particleCount = 3;
  s.lifetime = 4;
  s.positionSpread = 2.0f;
  ParticleSystem still;
  CreateParticleSystem(still, s);
  ComputeParticleBounds(still);
  EXPECT_EQ(still.hasBounds, 1);
  EXPECT_TRUE(Vec3Equal(still.bounds[0], (Vec3{0, 1, 2})));
  EXPECT_TRUE(Vec3Equal(still.bounds[7], (Vec3{2, 3, 4})));

  s.positionSpread = 0;
  s.birthVelocity = {1, 0, 0};
  s.acceleration = {0, -1, 0};
  ParticleSystem moving;
  CreateParticleSystem(moving, s);
  for (const Particle& p : moving.particles) EXPECT_TRUE(Vec3Equal(p.position, s.emitter));
  ComputeParticleBounds(moving);
  // Four steps: widen, accelerate, move. x reaches 1 + 3, y falls by 1 + 2 + 3.
  EXPECT_TRUE(Vec3Equal(moving.bounds[0], (Vec3{1, -4, 3})));
  EXPECT_TRUE(Vec3Equal(moving.bounds[7], (Vec3{4, 2, 3})));
}

// A lifetime of 2^31 frames and as much spread (from a scene line) took minutes to bound; the box
// stops at the cap, as wide as for a lifetime of exactly the cap.
TEST_F(ParticleSetup, BoundsOfAnEndlessLifetimeStopAtTheCap) {
  ParticleSettings s;
  s.birthVelocity = {0.001f, 0, 0};
  s.lifetime = INT32_MAX;
  s.lifetimeSpread = INT32_MAX;
  ParticleSystem endless;
  CreateParticleSystem(endless, s);
  EXPECT_FALSE(ComputeParticleBounds(endless));
  s.lifetime = int32_t(kMaxParticleBoundSteps);
  s.lifetimeSpread = 0;
  ParticleSystem capped;
  CreateParticleSystem(capped, s);
  EXPECT_TRUE(ComputeParticleBounds(capped));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Vec3Equal(endless.bounds[i], capped.bounds[i])) << i;
  EXPECT_GT(endless.bounds[7].x, 90.0f);
}

}  // namespace
}  // namespace glozmu
