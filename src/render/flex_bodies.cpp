/*
 * Advances one soft body by small steps, each saved beforehand and rolled back when it ends in
 * contact. The masses live in state set 0: integration moves them, the box is refitted to them,
 * and detection then fills the shared contact list that the resolving call works through. That
 * order matters, since detection relies on the new box and resolving on the list just found.
 */
#include "render/flex_bodies.h"

#include <algorithm>

#include "core/random.h"
#include "render/flex_contacts.h"
#include "render/flex_forces.h"
#include "mesh/flex_strips.h"  // ComputeFlexBounds

namespace glozmu {
namespace {

constexpr int32_t kRetries = 4;  // attempts after the first

void Integrate(SceneObject& o, float h, int32_t method) {
  switch (method) {
    case kFlexEuler:
      ComputeFlexForces(o, 0);
      FlexEulerStep(o, 0, 0, h);
      break;
    case kFlexMidpoint:
      FlexMidpointStep(o, h);
      break;
    case kFlexRungeKutta:
      FlexRungeKuttaStep(o, h);
      break;
    default:
      break;
  }
}

// A body stuck in contact: jiggle every velocity so that the next frame starts elsewhere.
void Shake(FlexSet& set, size_t count) {
  for (size_t v = 0; v < count; ++v) {
    Vec3& u = set.velocities[v][0];
    // The order matters: z takes the x already changed above, and a body wholly at rest stays at
    // rest.
    u.x = float(u.x + u.y * (RandomReal() - 0.5));
    u.y = float(u.y + u.z * (RandomReal() - 0.5));
    u.z = float(u.z + u.x * (RandomReal() - 0.5));
  }
}

}  // namespace

FlexBodiesState gFlexBodies;

void ResetFlexBodies() { gFlexBodies = FlexBodiesState{}; }

void FlexStep(Scene& scene, int32_t objectIndex, int32_t steps, float dt, int32_t method) {
  if (objectIndex < 0 || objectIndex >= scene.objectCount || size_t(objectIndex) >= scene.objects.size())
    return;
  SceneObject& o = scene.objects[size_t(objectIndex)];
  if (!HasFlexState(o)) return;
  FlexSet& state = o.flexState.sets[0];
  const size_t count = size_t(o.flexState.baseVertexCount);
  FlexBodiesState& saved = gFlexBodies;
  // The buffers only grow, so they may be longer than this body; the copies below are bounded by
  // count.
  if (saved.savedVelocities.size() < count) {
    saved.savedVelocities.resize(count);
    saved.savedPositions.resize(count);
  }
  for (int32_t step = 0; step < steps; ++step)
    for (int32_t attempt = 0;; ++attempt) {
      std::copy_n(state.velocities.begin(), count, saved.savedVelocities.begin());
      std::copy_n(state.restPositions.begin(), count, saved.savedPositions.begin());
      Integrate(o, dt, method);
      ComputeFlexBounds(o);
      if (DetectFlexContacts(scene, objectIndex) == 0) break;
      // Restoring comes before resolving, so that the pushes land on the velocities from before
      // the failed step and survive into the next attempt.
      std::copy_n(saved.savedVelocities.begin(), count, state.velocities.begin());
      std::copy_n(saved.savedPositions.begin(), count, state.restPositions.begin());
      ResolveFlexContacts(scene, objectIndex);
      if (attempt < kRetries) continue;
      Shake(state, count);
      // The positions were rolled back but the box still fits the failed attempt, so it is
      // refitted before leaving.
      ComputeFlexBounds(o);
      return;
    }
}

}  // namespace glozmu
