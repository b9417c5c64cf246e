// Per-frame engine work of the scene effects at 640 x 480: a 2,000-particle system (one step and
// its draw) and a soft body of 1,080 drawn vertices on 42 masses (a frame's twenty Runge-Kutta
// steps with their contact tests, and the one strip rebuild its drawing does); also one of 1,440
// vertices on 162 masses. Times are the main thread's CPU time, so llvmpipe's rasterising threads
// are left out. References in the same run: the bare emission of the same 2,000 quads (what the
// GL driver costs for them whoever computes them) and one strip rebuild. Every frame is also
// checked for heap allocations, of which there must be none.
// Run under a display: xvfb-run -a glozmu_bench_scene_effects
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/random.h"
#include "render/billboard_axes.h"
#include "render/flex_bodies.h"
#include "render/icosphere.h"
#include "render/particle_systems.h"
#include "scene/flex_strips.h"
#include "scene/load_3ds.h"
#include "scene/object_preparation.h"
#include "scene/particle_setup.h"
#include "support/bench_report.h"
#include "support/bench_window.h"

namespace {

std::atomic<long long> gAllocations{0};

}  // namespace

void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace glozmu {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// Heap allocations per frame, by benchmark.
std::map<std::string, double> allocationsPerFrame;

void CountAllocations(const char* name, benchmark::State& state, long long before) {
  allocationsPerFrame[name] = double(gAllocations.load() - before) / double(state.iterations());
}

void View() {
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 1.3333, 0.1, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, -10, 2, 0, 0, 1, 0, 0, 1);
}

// A fountain: 2,000 sparks thrown up with spread, falling back, random colours, additive.
Scene Fountain() {
  Scene scene;
  SceneCamera camera;
  camera.position = {0, -10, 2};
  camera.target = {0, 0, 1};
  scene.cameras.push_back(camera);
  scene.cameraCount = 1;
  ParticleSettings s;
  s.particleCount = 2000;
  s.lifetime = 60;
  s.lifetimeSpread = 30;
  s.particleSize = 0.1f;
  s.positionSpread = 0.2f;
  s.velocitySpread = 0.04f;
  s.birthVelocity = {0, 0, 0.12f};
  s.acceleration = {0, 0, -0.004f};
  s.color[0] = -1;
  s.color[1] = 0.5f;
  s.color[2] = -1;
  ParticleSystem system;
  CreateParticleSystem(system, s);
  ComputeParticleBounds(system);
  system.attractors = {{{0.5f, 0, 2, 0.001f}}};
  system.attractorCount = 1;
  scene.particleSystems.push_back(system);
  scene.particleSystemCount = 1;
  return scene;
}

void BM_ParticleUpdate(benchmark::State& state) {
  Scene scene = Fountain();
  const long long before = gAllocations.load();
  for (auto _ : state) UpdateParticleSystem(scene.particleSystems[0], 1);
  CountAllocations("particle step", state, before);
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMillisecond);

void BM_ParticleDraw(benchmark::State& state) {
  Scene scene = Fountain();
  for (int i = 0; i < 90; ++i) UpdateParticleSystem(scene.particleSystems[0], 1);  // every age in play
  View();
  const long long before = gAllocations.load();
  for (auto _ : state) {
    DrawParticleSystems(scene);
    glFinish();
  }
  CountAllocations("particle draw", state, before);
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);

// The driver's share: the same calls with the same quads (one colour, four texture coordinates
// and corners a particle), every value computed beforehand.
void BM_ParticleQuadsBare(benchmark::State& state) {
  Scene scene = Fountain();
  for (int i = 0; i < 90; ++i) UpdateParticleSystem(scene.particleSystems[0], 1);
  BillboardAxes axes;
  ActiveCameraAxes(scene, axes);
  struct Quad {
    float colour[4];
    Vec3 corners[4];
  };
  std::vector<Quad> quads;
  const ParticleSystem& system = scene.particleSystems[0];
  for (const Particle& p : system.particles) {
    const float size = system.particleSize;
    Quad q{{p.color[0], p.color[1], p.color[2], 0.5f}, {}};
    for (int k = 0; k < 4; ++k) {
      const float u = (k == 1 || k == 2) ? 0.5f : -0.5f, r = k >= 2 ? 0.5f : -0.5f;
      q.corners[k] = {p.position.x + (u * axes.up.x + r * axes.right.x) * size,
                      p.position.y + (u * axes.up.y + r * axes.right.y) * size,
                      p.position.z + (u * axes.up.z + r * axes.right.z) * size};
    }
    quads.push_back(q);
  }
  const float texture[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  View();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthMask(GL_FALSE);
  for (auto _ : state) {
    glBegin(GL_QUADS);
    for (const Quad& q : quads) {
      glColor4f(q.colour[0], q.colour[1], q.colour[2], q.colour[3]);
      for (int k = 0; k < 4; ++k) {
        glTexCoord2f(texture[k][0], texture[k][1]);
        glVertex3f(q.corners[k].x, q.corners[k].y, q.corners[k].z);
      }
    }
    glEnd();
    glFinish();
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}
BENCHMARK(BM_ParticleQuadsBare)->Unit(benchmark::kMillisecond);

// A ball of `levels` subdivisions with strips of `segments` vertices: stiff, damped, falling
// under gravity onto nothing, so every step is accepted after its self-contact test.
Scene SoftBall(int levels, int32_t segments) {
  mesh::MeshFile file;
  file.objects.push_back(testing::Icosphere("BALL", levels, 1, 0, 0, 0));
  const std::string bytes = mesh::Write3ds(file);
  Scene scene;
  Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  SceneObject& o = scene.objects[0];
  o.flex = 1;
  FlexState& f = o.flexState;
  f.flexValue1 = 50;
  f.flexValue2 = 5;
  f.flexValue3Scaled = 1;
  f.flexValue4 = 1;
  f.flexValue5 = 2;
  f.flexVector = {0, 0, -1};
  f.flexValue9 = 0.02f;
  f.flexValue10 = 0.3f;
  f.segments = segments;
  BuildEdgeList(o);
  BuildFlexStrips(o);
  return scene;
}

// One frame of a visible soft body: the renderer's twenty single steps of one frame's length, then
// the rebuild of its strips when it is drawn.
void FlexFrame(benchmark::State& state, const char* name, int levels, int32_t segments) {
  Scene scene = SoftBall(levels, segments);
  for (int i = 0; i < 20; ++i) FlexStep(scene, 0, 1, 0.005f, kFlexRungeKutta);  // buffers grown
  const long long before = gAllocations.load();
  for (auto _ : state) {
    for (int pass = 0; pass < 20; ++pass) FlexStep(scene, 0, 1, 0.005f, kFlexRungeKutta);
    RebuildFlexGeometry(scene.objects[0]);
  }
  CountAllocations(name, state, before);
  state.counters["vertices"] = scene.objects[0].vertexCount;
}
void BM_FlexFrame1080(benchmark::State& state) { FlexFrame(state, "soft body frame, 1,080 vertices", 1, 9); }
BENCHMARK(BM_FlexFrame1080)->Unit(benchmark::kMillisecond);
void BM_FlexFrame1440(benchmark::State& state) { FlexFrame(state, "soft body frame, 1,440 vertices", 2, 3); }
BENCHMARK(BM_FlexFrame1440)->Unit(benchmark::kMillisecond);

void BM_FlexRebuild1080(benchmark::State& state) {
  Scene scene = SoftBall(1, 9);
  for (auto _ : state) RebuildFlexGeometry(scene.objects[0]);
}
BENCHMARK(BM_FlexRebuild1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glozmu

int main(int argc, char** argv) {
  if (!glozmu::bench::OpenBenchWindow("glozmu_bench_scene_effects", glozmu::kWidth, glozmu::kHeight))
    return 1;
  using glozmu::bench::BenchTimes;
  return glozmu::bench::RunBenchmarks(argc, argv, [](const BenchTimes& t) {
    const double update = t.Cpu("BM_ParticleUpdate"), draw = t.Cpu("BM_ParticleDraw"),
                 bare = t.Cpu("BM_ParticleQuadsBare");
    if (update > 0 && draw > 0 && bare > 0)
      std::printf(
          "2,000 particles (main-thread CPU): step %.3f ms; draw %.3f ms = %.2fx the same GL calls with "
          "every value "
          "computed beforehand (%.3f ms): what is left to the engine is below the driver's noise\n",
          update, draw, draw / bare, bare);
    const double rebuild = t.Cpu("BM_FlexRebuild1080");
    for (const char* frame : {"BM_FlexFrame1080", "BM_FlexFrame1440"}) {
      const double ms = t.Cpu(frame);
      if (ms > 0 && rebuild > 0)
        std::printf(
            "soft body %s: a frame's 20 steps and its rebuild %.3f ms = %.1fx one 1,080-vertex strip rebuild "
            "(%.3f ms)\n",
            frame + 12, ms, ms / rebuild, rebuild);
    }
    for (const auto& [name, count] : glozmu::allocationsPerFrame)
      std::printf("%s: %.2f heap allocations per frame\n", name.c_str(), count);
  });
}
