/*
 * Computes the spring, drag and gravity forces of a soft body and advances its masses by one of
 * three explicit schemes. A force is stored beside the velocity it was computed from, and the
 * steps only read it, so ComputeFlexForces has to run on a set before that set is used as a
 * source. The results end up in set 0, while the other sets are scratch space overwritten by the
 * next step.
 */
#include "render/flex_forces.h"

#include "mesh/flex_strips.h"

namespace glozmu {
namespace {

constexpr float kOneSixth = 0.16666667f;

size_t Vertices(const SceneObject& o) { return size_t(o.flexState.baseVertexCount); }

// force / mass; a mass of 0 (or less) makes forces move nothing.
double PerMass(const FlexState& f) { return f.flexValue4 > 0 ? 1.0 / double(f.flexValue4) : 0.0; }

Vec3 Sum(const Vec3& a, const Vec3& b) {
  return {float(double(a.x) + b.x), float(double(a.y) + b.y), float(double(a.z) + b.z)};
}

Vec3 Times(const Vec3& v, double s) { return {float(v.x * s), float(v.y * s), float(v.z * s)}; }

// Increment set k from set s: (velocity x dt, force / mass x dt); set 1 = set 0 + that increment.
void Increment(FlexState& f, size_t count, int32_t s, int32_t k, double dt) {
  // Used by Runge-Kutta for each of its three stored increments. Set 1 is rebuilt from set 0 every
  // time, so increments do not pile up, but its forces are then out of date until recomputed.
  const double perMass = PerMass(f);
  FlexSet &from = f.sets[s], &increment = f.sets[k], &s0 = f.sets[0], &s1 = f.sets[1];
  for (size_t v = 0; v < count; ++v) {
    // Both products are taken before set 1 is written, because the source is set 1 itself for the
    // second and third increments.
    const Vec3 dx = Times(from.velocities[v][0], dt);
    const Vec3 dv = Times(from.velocities[v][1], perMass * dt);
    increment.velocities[v] = {dx, dv};
    s1.velocities[v][0] = Sum(s0.velocities[v][0], dv);
    s1.restPositions[v] = Sum(s0.restPositions[v], dx);
  }
}

}  // namespace

bool HasFlexState(const SceneObject& o) {
  const FlexState& f = o.flexState;
  // Negative counts are turned away first; cast to size_t they would become huge in the size
  // checks below.
  if (!o.flex || o.isDummy || f.baseVertexCount < 0 || f.baseEdgeCount < 0) return false;
  for (const FlexSet& set : f.sets)
    if (set.velocities.size() < Vertices(o) || set.restPositions.size() < Vertices(o)) return false;
  return f.restLengths.size() >= size_t(f.baseEdgeCount) && f.baseEdges.size() >= size_t(f.baseEdgeCount);
}

void ComputeFlexForces(SceneObject& o, int32_t s) {
  FlexState& f = o.flexState;
  FlexSet& set = f.sets[s];
  // Gravity is multiplied by the mass here and divided by it again in the step, so heavy and light
  // bodies fall alike, while drag slows a heavy one less.
  const Vec3 g = Times(f.flexVector, f.flexValue4);
  const double drag = f.flexValue5;
  for (size_t v = 0; v < Vertices(o); ++v) {
    const Vec3& u = set.velocities[v][0];
    // This assigns rather than adds, which clears the previous forces, so it has to finish for
    // every mass before the springs add theirs.
    set.velocities[v][1] = {float(g.x - drag * u.x), float(g.y - drag * u.y), float(g.z - drag * u.z)};
  }
  const std::vector<Vec3>& p = set.restPositions;
  for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
    int32_t a, b;
    FlexEdgeEndpoints(o, p.data(), e, a, b);
    const Vec3 d{float(double(p[a].x) - p[b].x), float(double(p[a].y) - p[b].y),
                 float(double(p[a].z) - p[b].z)};
    const float length = Vec3Length(d);
    // The pull is divided by the length below, and a zero-length edge has no direction either.
    if (length <= 0) continue;
    const Vec3 &ua = set.velocities[a][0], &ub = set.velocities[b][0];
    const Vec3 dv{float(double(ua.x) - ub.x), float(double(ua.y) - ub.y), float(double(ua.z) - ub.z)};
    // The pull is a factor for d, not a unit vector, hence the division by length. With d = (2, 0,
    // 0), rest length 1.5, flexValue1 = 10 and flexValue2 = 0 it is -(10 x 0.5) / 2 = -2.5, so end
    // a gets -5 along x and end b +5, drawing them together. The damping term uses d undivided, so
    // it grows with the edge's length.
    const float pull =
        float(-(double(f.flexValue1) * (double(length) - f.restLengths[size_t(e)]) +
                double(f.flexValue2) * (double(d.x) * dv.x + double(d.y) * dv.y + double(d.z) * dv.z)) /
              length);
    Vec3 &fa = set.velocities[a][1], &fb = set.velocities[b][1];
    fa = {float(fa.x + double(pull) * d.x), float(fa.y + double(pull) * d.y),
          float(fa.z + double(pull) * d.z)};
    fb = {float(fb.x - double(pull) * d.x), float(fb.y - double(pull) * d.y),
          float(fb.z - double(pull) * d.z)};
  }
}

void FlexEulerStep(SceneObject& o, int32_t from, int32_t to, float h) {
  FlexState& f = o.flexState;
  // This uses the stored flexInverseValue4, whereas Runge-Kutta derives its factor from
  // flexValue4; a change of mass has to update both.
  const double perMassStep = double(f.flexInverseValue4) * h;
  FlexSet &s0 = f.sets[0], &source = f.sets[from], &target = f.sets[to];
  for (size_t v = 0; v < Vertices(o); ++v) {
    // Copies, because the target may be the source: the position must advance by the velocity from
    // before this step.
    const Vec3 velocity = source.velocities[v][0], force = source.velocities[v][1];
    target.velocities[v][0] = {float(s0.velocities[v][0].x + force.x * perMassStep),
                               float(s0.velocities[v][0].y + force.y * perMassStep),
                               float(s0.velocities[v][0].z + force.z * perMassStep)};
    target.restPositions[v] = {float(s0.restPositions[v].x + double(velocity.x) * h),
                               float(s0.restPositions[v].y + double(velocity.y) * h),
                               float(s0.restPositions[v].z + double(velocity.z) * h)};
  }
}

void FlexMidpointStep(SceneObject& o, float h) {
  ComputeFlexForces(o, 0);
  FlexEulerStep(o, 0, 1, float(h * 0.5));
  // The half step wrote only velocities and positions to set 1, so its forces must be computed
  // before it serves as a source.
  ComputeFlexForces(o, 1);
  FlexEulerStep(o, 1, 0, h);
}

void FlexRungeKuttaStep(SceneObject& o, float h) {
  FlexState& f = o.flexState;
  const size_t count = Vertices(o);
  const double half = double(h) * 0.5;
  ComputeFlexForces(o, 0);
  // Sets 2, 3 and 4 receive the increments in turn, each taken from the trial state that the
  // previous one produced.
  Increment(f, count, 0, 2, half);
  ComputeFlexForces(o, 1);
  Increment(f, count, 1, 3, half);
  ComputeFlexForces(o, 1);
  Increment(f, count, 1, 4, h);
  ComputeFlexForces(o, 1);
  const double perMass = PerMass(f);
  FlexSet &s0 = f.sets[0], &s1 = f.sets[1], &k1 = f.sets[2], &k2 = f.sets[3], &k3 = f.sets[4];
  for (size_t v = 0; v < count; ++v) {
    const Vec3 &force = s1.velocities[v][1], &velocity = s1.velocities[v][0];
    const Vec3 &dx1 = k1.velocities[v][0], &dx2 = k2.velocities[v][0], &dx3 = k3.velocities[v][0];
    const Vec3 &dv1 = k1.velocities[v][1], &dv2 = k2.velocities[v][1], &dv3 = k3.velocities[v][1];
    const auto blend = [&](float start, double last, float a1, float a2, float a3) {
      // With a constant slope of 1 and h = 1 the increments are 0.5, 0.5 and 1, giving (1 + 2 x
      // 1.5 + 0.5) / 6 = 0.75.
      return float(start + (last * h + 2.0 * (double(a2) + a3) + a1) * kOneSixth);
    };
    Vec3& u = s0.velocities[v][0];
    u = {blend(u.x, force.x * perMass, dv1.x, dv2.x, dv3.x),
         blend(u.y, force.y * perMass, dv1.y, dv2.y, dv3.y),
         blend(u.z, force.z * perMass, dv1.z, dv2.z, dv3.z)};
    Vec3& p = s0.restPositions[v];
    p = {blend(p.x, velocity.x, dx1.x, dx2.x, dx3.x), blend(p.y, velocity.y, dx1.y, dx2.y, dx3.y),
         blend(p.z, velocity.z, dx1.z, dx2.z, dx3.z)};
  }
}

}  // namespace glozmu
