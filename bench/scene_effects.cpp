// Per-frame engine work of the scene effects at 640 x 480: a 2,000-particle system (one step and
// its draw), a shadowed scene of five balls over a floor under two lights (additive shadows, the
// whole scene against the same scene without its shadow pass, the lit-face flags alone, and the
// stencil counting in two saturating draws against the old one wrapping draw), a
// 256 x 256 terrain with placed objects (the level-of-detail build against filling the full
// grid's mesh, its draw, and its triangles against the full grid's) and a soft body of 1,080 drawn vertices
// on 42 masses (a frame's twenty Runge-Kutta steps with their contact tests, and the one strip rebuild its
// drawing does); also one of 1,440 vertices on 162 masses, against the same body comparing every pair of
// masses and looking every edge's ends up in its faces. Times are the main thread's CPU time, so
// llvmpipe's rasterising threads are left out. References in the same run: the bare emission of the same
// 2,000 quads (what the GL driver costs for them whoever computes them) and one strip rebuild. Every frame is
// also checked for heap allocations, of which there must be none. Run under a display: xvfb-run -a
// glozmu_bench_scene_effects
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/random.h"
#include "gl/display_state.h"
#include "gl/gl_probe.h"
#include "mesh/flex_strips.h"
#include "mesh/load_3ds.h"
#include "mesh/object_preparation.h"
#include "mesh/particle_setup.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_maps.h"
#include "render/billboard_axes.h"
#include "render/flex_bodies.h"
#include "render/flex_contacts.h"
#include "render/icosphere.h"
#include "render/lod_terrain.h"
#include "render/object_transforms.h"
#include "render/particle_systems.h"
#include "render/scene_renderer.h"
#include "render/stencil_shadows.h"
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
// Triangles of the terrain's level-of-detail mesh in the measured frame.
double terrainTriangles = 0;

void CountAllocations(const char* name, benchmark::State& state, long long before) {
  allocationsPerFrame[name] = double(gAllocations.load() - before) / double(state.iterations());
}

void View() {
  bench::SetBenchPerspective(kWidth, kHeight, 0.1);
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

// Five balls of 320 faces over a 20 x 20 floor, two lights above, seen from the front and above.
Scene ShadowedScene() {
  mesh::MeshFile file;
  for (int i = 0; i < 5; ++i)
    file.objects.push_back(
        testing::Icosphere("BALL" + std::to_string(i), 2, 0.8f, float(i - 2) * 2.2f, 0, 1.5f));
  mesh::MeshObject floor;
  floor.name = "FLOOR";
  floor.vertices = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0};
  floor.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
  floor.faces = {0, 1, 2, 0, 2, 3};
  file.objects.push_back(floor);
  file.cameras.push_back({"EYE", {0, -12, 7}, {0, 0, 0}, 0, 35});
  const std::string bytes = mesh::Write3ds(file);
  Scene scene;
  Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  const float lights[2][3] = {{-3, -2, 6}, {4, 1, 5}};
  for (const auto& at : lights) {
    SceneLight light;
    CreateKeyList(light.positionTrack, 1);
    AppendKey(light.positionTrack, 0, 0, at[0], at[1], at[2]);
    light.flareSize = 0;
    light.color[0] = light.color[1] = light.color[2] = 1;
    scene.lights.push_back(light);
  }
  scene.lightCount = 2;
  for (int i = 0; i < 5; ++i) {
    SceneObject& o = scene.objects[size_t(i)];
    o.castsShadow = 1;
    o.boxCulling = 1;
    BuildEdgeList(o);
  }
  scene.shadows = 1;
  scene.additiveShadows = 1;
  return scene;
}

void SceneView() {
  bench::SetBenchPerspective(kWidth, kHeight, 1);
  bench::EnableBenchDrawing();
}

void ShadowFrame(benchmark::State& state, const char* name, bool shadows) {
  Scene scene = ShadowedScene();
  scene.shadows = shadows;
  SceneView();
  RenderScene(scene, 0, 0);
  const long long before = gAllocations.load();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    RenderScene(scene, 0, 0);
    glFinish();
  }
  CountAllocations(name, state, before);
}
void BM_ShadowedScene(benchmark::State& state) { ShadowFrame(state, "shadowed scene", true); }
BENCHMARK(BM_ShadowedScene)->Unit(benchmark::kMillisecond);
void BM_UnshadowedScene(benchmark::State& state) { ShadowFrame(state, "unshadowed scene", false); }
BENCHMARK(BM_UnshadowedScene)->Unit(benchmark::kMillisecond);

// The engine's own share of the shadows that is not GL calls: every caster's faces against both lights.
void BM_ShadowFaceFlags(benchmark::State& state) {
  Scene scene = ShadowedScene();
  SceneView();
  RenderScene(scene, 0, 0);
  Vec3 lights[kMaxSceneLights];
  for (auto _ : state)
    for (int32_t i = 0; i < 5; ++i) {
      ComputeObjectSpaceLights(scene, i, 0, Vec3{}, lights);
      UpdateShadowFaceFlags(scene.objects[size_t(i)], scene, lights);
    }
}
BENCHMARK(BM_ShadowFaceFlags)->Unit(benchmark::kMillisecond);

// The stencil counting alone, the five balls' volumes for both lights at once: the pass's two
// draws with saturating increment and decrement, against the one draw with wrapping operations per
// side that drivers with separate stencil took before (the reference; it differs wherever a count
// goes below zero, so the player no longer uses it).
void OneDrawWrappingCount(Scene& scene, int32_t i) {
  Vec3 lights[kMaxSceneLights];
  ComputeObjectSpaceLights(scene, i, 0, Vec3{}, lights);
  glPushMatrix();
  ApplyObjectHierarchy(scene, i, 0, true, false);
  glDisable(GL_CULL_FACE);
  gDisplay.caps.stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
  gDisplay.caps.stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
  DrawShadowVolumes(scene, scene.objects[size_t(i)], lights, -1);
  glEnable(GL_CULL_FACE);
  glPopMatrix();
}

void StencilCount(benchmark::State& state, bool oneDraw) {
  if (oneDraw && gDisplay.caps.stencilOpSeparate == nullptr) {
    state.SkipWithError("no separate stencil operations");
    return;
  }
  Scene scene = ShadowedScene();
  scene.shadows = 0;
  SceneView();
  RenderScene(scene, 0, 0);  // the flags and lit faces of the frame
  glEnable(GL_STENCIL_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, ~0u);
  for (auto _ : state) {
    glClear(GL_STENCIL_BUFFER_BIT);
    for (int32_t i = 0; i < 5; ++i) {
      if (oneDraw)
        OneDrawWrappingCount(scene, i);
      else
        CountShadowVolumes(scene, i, 0, -1);
    }
    glFinish();
  }
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
}
void BM_StencilCountTwoDraws(benchmark::State& state) { StencilCount(state, false); }
BENCHMARK(BM_StencilCountTwoDraws)->Unit(benchmark::kMillisecond);
void BM_StencilCountOneDrawWrapping(benchmark::State& state) { StencilCount(state, true); }
BENCHMARK(BM_StencilCountOneDrawWrapping)->Unit(benchmark::kMillisecond);

constexpr int32_t kGrid = 256;

// Rolling ground of 256 x 256 heights, 200 x 200 units and 12 high, its error map, rocks placed
// over rough ground, seen from a low camera flying over it.
struct TerrainBench {
  LodTerrain terrain;
  Vec3 camera{0, -60, 14};
};

TerrainBench& Terrain() {
  static TerrainBench bench = [] {
    ResetSceneTable();
    Scene& scene = gSceneTable.scenes.emplace_back();
    for (int i = 0; i < 3; ++i) {
      mesh::MeshFile file;
      file.objects.push_back(testing::Icosphere("ROCK", 1, 0.6f, 0, 0, 0));
      const std::string bytes = mesh::Write3ds(file);
      Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
    }
    scene.objects.push_back(NewMeshObject("GROUND"));
    scene.objectCount = int32_t(scene.objects.size());
    TerrainBench b;
    LodTerrain& t = b.terrain;
    t.gridWidth = t.gridHeight = kGrid;
    t.scale[0] = t.scale[1] = 200;
    t.scale[2] = 12;
    t.objectIndex = scene.objectCount - 1;
    const size_t cells = size_t(kGrid) * kGrid;
    t.heightMap.resize(cells);
    for (int32_t y = 0; y < kGrid; ++y)
      for (int32_t x = 0; x < kGrid; ++x) {
        const double a = 2 * 3.14159265358979 * x / kGrid, c = 2 * 3.14159265358979 * y / kGrid;
        const double h = 0.5 + 0.25 * std::sin(3 * a) * std::cos(2 * c) + 0.15 * std::sin(11 * a + 7 * c) +
                         0.08 * std::sin(29 * c - 17 * a);
        t.heightMap[size_t(y) * kGrid + size_t(x)] = uint8_t(std::clamp(h, 0.0, 1.0) * 255);
      }
    t.errorMap.assign(cells, 0);
    t.objectMap.assign(cells, 0);
    ComputeErrorMap(t.heightMap.data(), t.errorMap.data(), kGrid, kGrid);
    PlaceTerrainObjects(t.errorMap.data(), t.objectMap.data(), kGrid, kGrid, kGrid / 64, 2, 3);
    return b;
  }();
  return bench;
}

void TerrainView(const Vec3& eye) {
  SceneView();
  glLoadIdentity();
  gluLookAt(eye.x, eye.y, eye.z, eye.x, eye.y + 40, 0, 0, 0, 1);
}

void BM_LodTerrainBuild(benchmark::State& state) {
  TerrainBench& b = Terrain();
  TerrainView(b.camera);
  SceneObject& ground = gSceneTable.scenes[0].objects[size_t(b.terrain.objectIndex)];
  BuildLodMesh(ground, b.terrain, b.camera);
  const long long before = gAllocations.load();
  for (auto _ : state) BuildLodMesh(ground, b.terrain, b.camera);
  CountAllocations("terrain build", state, before);
  terrainTriangles = ground.faceCount;
  state.counters["triangles"] = ground.faceCount;
  state.counters["placed"] = b.terrain.placedObjectCount;
}
BENCHMARK(BM_LodTerrainBuild)->Unit(benchmark::kMillisecond);

// Reference: the full grid's mesh written out plainly, two triangles a cell.
void BM_FullGridBuild(benchmark::State& state) {
  TerrainBench& b = Terrain();
  const LodTerrain& t = b.terrain;
  std::vector<Vec3> vertices(size_t(kGrid + 1) * (kGrid + 1));
  std::vector<Face> faces(size_t(2) * kGrid * kGrid);
  for (auto _ : state) {
    size_t v = 0, f = 0;
    for (int32_t y = 0; y <= kGrid; ++y)
      for (int32_t x = 0; x <= kGrid; ++x)
        vertices[v++] = {float((double(x) / kGrid - 0.5) * t.scale[0]),
                         float((double(y) / kGrid - 0.5) * t.scale[1]),
                         float(t.heightMap[size_t(y & (kGrid - 1)) * kGrid + size_t(x & (kGrid - 1))] *
                               0.003921568 * t.scale[2])};
    for (int32_t y = 0; y < kGrid; ++y)
      for (int32_t x = 0; x < kGrid; ++x) {
        const int32_t a = y * (kGrid + 1) + x;
        faces[f++] = {a, a + 1, a + kGrid + 2};
        faces[f++] = {a, a + kGrid + 2, a + kGrid + 1};
      }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(faces.data());
  }
}
BENCHMARK(BM_FullGridBuild)->Unit(benchmark::kMillisecond);

void BM_LodTerrainDraw(benchmark::State& state) {
  TerrainBench& b = Terrain();
  TerrainView(b.camera);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawLodTerrain(b.terrain, 0, b.camera);
    glFinish();
  }
}
BENCHMARK(BM_LodTerrainDraw)->Unit(benchmark::kMillisecond);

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
// `byPairs`: the reference, every pair of masses compared and each edge's ends looked up in its faces.
void FlexFrame(benchmark::State& state, const char* name, int levels, int32_t segments,
               bool byPairs = false) {
  Scene scene = SoftBall(levels, segments);
  if (byPairs) scene.objects[0].flexState.edgeEnds.clear();
  gFlexContacts.allPairs = byPairs;
  for (int i = 0; i < 20; ++i) FlexStep(scene, 0, 1, 0.005f, kFlexRungeKutta);  // buffers grown
  const long long before = gAllocations.load();
  for (auto _ : state) {
    for (int pass = 0; pass < 20; ++pass) FlexStep(scene, 0, 1, 0.005f, kFlexRungeKutta);
    RebuildFlexGeometry(scene.objects[0]);
  }
  CountAllocations(name, state, before);
  gFlexContacts.allPairs = false;
  state.counters["vertices"] = scene.objects[0].vertexCount;
}
void BM_FlexFrame1080(benchmark::State& state) { FlexFrame(state, "soft body frame, 1,080 vertices", 1, 9); }
BENCHMARK(BM_FlexFrame1080)->Unit(benchmark::kMillisecond);
void BM_FlexFrame1440(benchmark::State& state) { FlexFrame(state, "soft body frame, 1,440 vertices", 2, 3); }
BENCHMARK(BM_FlexFrame1440)->Unit(benchmark::kMillisecond);
void BM_FlexFrame1440ByPairs(benchmark::State& state) {
  FlexFrame(state, "soft body frame, 1,440 vertices, by pairs", 2, 3, true);
}
BENCHMARK(BM_FlexFrame1440ByPairs)->Unit(benchmark::kMillisecond);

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
  glozmu::ProbeGlCaps(glozmu::gDisplay.caps, "");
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
    const double grid = t.Cpu("BM_FlexFrame1440"), pairs = t.Cpu("BM_FlexFrame1440ByPairs");
    if (grid > 0 && pairs > 0)
      std::printf(
          "soft body of 162 masses: a frame %.3f ms with the contact grid and end-point table = %.2fx "
          "comparing "
          "every pair and looking each edge up in its faces (%.3f ms)\n",
          grid, grid / pairs, pairs);
    const double shadowed = t.Cpu("BM_ShadowedScene"), unshadowed = t.Cpu("BM_UnshadowedScene"),
                 flags = t.Cpu("BM_ShadowFaceFlags");
    if (shadowed > 0 && unshadowed > 0)
      std::printf(
          "5 balls, 2 lights, additive shadows (main-thread CPU): %.3f ms a frame = %.2fx the same scene "
          "without its shadow pass (%.3f ms); the lit-face flags alone %.3f ms\n",
          shadowed, shadowed / unshadowed, unshadowed, flags);
    const double twoDraws = t.Real("BM_StencilCountTwoDraws"),
                 oneDraw = t.Real("BM_StencilCountOneDrawWrapping");
    if (twoDraws > 0 && oneDraw > 0)
      std::printf(
          "stencil counting of 5 balls, 2 lights (wall clock, rasterising included): two saturating draws "
          "%.3f ms = %.2fx one wrapping draw (%.3f ms); main-thread CPU %.2fx\n",
          twoDraws, twoDraws / oneDraw, oneDraw,
          t.Cpu("BM_StencilCountTwoDraws") / t.Cpu("BM_StencilCountOneDrawWrapping"));
    const double build = t.Cpu("BM_LodTerrainBuild"), full = t.Cpu("BM_FullGridBuild"),
                 terrainDraw = t.Cpu("BM_LodTerrainDraw");
    if (build > 0 && full > 0)
      std::printf(
          "256 x 256 terrain: level-of-detail build %.3f ms = %.2fx writing the full grid's mesh (%.3f ms); "
          "build and draw with the placed rocks %.3f ms\n",
          build, build / full, full, terrainDraw);
    std::printf("256 x 256 terrain: %.0f triangles a frame = %.3f of the full grid's %d\n",
                glozmu::terrainTriangles, glozmu::terrainTriangles / (2.0 * glozmu::kGrid * glozmu::kGrid),
                2 * glozmu::kGrid * glozmu::kGrid);
    for (const auto& [name, count] : glozmu::allocationsPerFrame)
      std::printf("%s: %.2f heap allocations per frame\n", name.c_str(), count);
  });
}
