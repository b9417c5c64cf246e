// Per-frame engine work of the surface effects at 640 x 480: a bump-mapped plane of 2,000 faces
// (DOT3 and emboss, and with a 256 x 256 rippling bump image), a refracting plane of 2,000 faces
// (its screen grab and screen coordinates) and a fur ball of 1,280 faces under 10 shells. Times
// are the main thread's CPU time, so llvmpipe's rasterising threads are left out. References in
// the same run: the same mesh drawn once with a plain texture (what one pass costs the driver),
// and for the fur 11 such draws (the ball and its shells).
// Run under a display: xvfb-run -a glozmu_bench_surface_effects
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

#include "gl/display_state.h"
#include "gl/gl_probe.h"
#include "render/bump_mapping.h"
#include "render/fur_shells.h"
#include "render/grid_plane.h"
#include "render/icosphere.h"
#include "math/key_list.h"
#include "render/mesh_drawing.h"
#include "render/object_drawing.h"
#include "render/refraction.h"
#include "mesh/object_preparation.h"
#include "support/bench_report.h"
#include "support/bench_window.h"

namespace glozmu {
namespace {

constexpr int kWidth = 640, kHeight = 480;

GLuint Texture(int width, int height) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4, 160);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return id;
}

void View() {
  bench::SetBenchPerspective(kWidth, kHeight, 0.1);
  glLoadIdentity();
  gluLookAt(0, -10, 0, 0, 0, 0, 0, 0, 1);
  bench::EnableBenchDrawing();
  glEnable(GL_TEXTURE_2D);
}

// Capabilities as the check finds them, DOT3 hidden for the emboss path.
void UseCaps(bool dot3) {
  ProbeGlCaps(gDisplay.caps, "");
  gDisplay.caps.dot3Supported = dot3 && gDisplay.caps.dot3Supported;
}

// 25 x 40 cells: 2,000 faces over 6 x 6 units, the mapping repeated four times, one light.
Scene BumpPlane(bool dot3, int imageSize) {
  UseCaps(dot3);
  Scene scene = testing::PlaneScene(testing::GridPlane("PLANE", 25, 40, 6, 4));
  scene.lightCount = 1;
  scene.lights.resize(1);
  SceneObject& o = scene.objects[0];
  o.bumpMap = 1;
  o.texture = int32_t(Texture(64, 64));
  o.bumpTexture = int32_t(Texture(imageSize ? imageSize : 64, imageSize ? imageSize : 64));
  o.bumpTexture2 = int32_t(Texture(imageSize ? imageSize : 64, imageSize ? imageSize : 64));
  o.texCoords2 = o.texCoords;
  o.tangents.assign(size_t(o.vertexCount), Vec3{});
  o.binormals.assign(size_t(o.vertexCount), Vec3{});
  ComputeTangents(o);
  if (imageSize) {
    o.bumpImageWidth = o.bumpImageHeight = imageSize;
    o.bumpImage.resize(size_t(imageSize) * size_t(imageSize) * 4);
    for (size_t i = 0; i < o.bumpImage.size(); ++i) o.bumpImage[i] = uint8_t(i * 7 + i / 1024);
  }
  return scene;
}

const Vec3 kLights[kMaxSceneLights] = {{-20, -10, 5}};

void DrawFrame(Scene& scene, int32_t frame) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawObject(scene.objects[0], scene, frame, kLights);
  glFinish();
}

// A few frames before timing: the driver builds its code for each new combination of texture
// state on first use.
void WarmUp(Scene& scene) {
  for (int32_t frame = 0; frame < 5; ++frame) DrawFrame(scene, frame);
}

void BumpFrame(benchmark::State& state, bool dot3, int imageSize) {
  Scene scene = BumpPlane(dot3, imageSize);
  View();
  WarmUp(scene);
  int32_t frame = 0;
  for (auto _ : state) DrawFrame(scene, frame++);
}
void BM_BumpDot3(benchmark::State& state) { BumpFrame(state, true, 0); }
BENCHMARK(BM_BumpDot3)->Unit(benchmark::kMillisecond);
void BM_BumpEmboss(benchmark::State& state) { BumpFrame(state, false, 0); }
BENCHMARK(BM_BumpEmboss)->Unit(benchmark::kMillisecond);
void BM_BumpRipples256(benchmark::State& state) { BumpFrame(state, true, 256); }
BENCHMARK(BM_BumpRipples256)->Unit(benchmark::kMillisecond);

// The engine's share alone: the light vectors of 1,066 vertices, and with them a frame of
// ripples (three averages of 256 x 256 pixels and the upload).
void BM_BumpPrepareDot3(benchmark::State& state) {
  Scene scene = BumpPlane(true, 0);
  for (auto _ : state) PrepareBump(scene.objects[0], 0, 1, kLights);
}
BENCHMARK(BM_BumpPrepareDot3)->Unit(benchmark::kMillisecond);
void BM_BumpPrepareRipples256(benchmark::State& state) {
  Scene scene = BumpPlane(true, 256);
  int32_t frame = 0;
  for (auto _ : state) {
    PrepareBump(scene.objects[0], frame++, 1, kLights);
    glFinish();
  }
}
BENCHMARK(BM_BumpPrepareRipples256)->Unit(benchmark::kMillisecond);

// The reference: the same plane in one plain textured pass.
void BM_PlainPlane(benchmark::State& state) {
  Scene scene = BumpPlane(true, 0);
  scene.objects[0].bumpMap = 0;
  View();
  WarmUp(scene);
  for (auto _ : state) DrawFrame(scene, 0);
}
BENCHMARK(BM_PlainPlane)->Unit(benchmark::kMillisecond);

// The bump plane refracting, full screen: its grab lands in a 1,024 x 512 canvas.
Scene RefractingPlane() {
  Scene scene = BumpPlane(true, 0);
  SceneObject& o = scene.objects[0];
  o.refractMap = 1;
  o.textureMap = 0;
  o.refractStrength = 0.05f;
  o.refractTextureEnvMode = GL_REPLACE;
  o.refractTexture = int32_t(Texture(1024, 512));
  gDisplay.windowed = false;
  View();
  return scene;
}

// The grab, the screen coordinates and the DOT3 pass with its four shifted copies.
void BM_Refraction(benchmark::State& state) {
  Scene scene = RefractingPlane();
  WarmUp(scene);
  for (auto _ : state) DrawFrame(scene, 0);
}
BENCHMARK(BM_Refraction)->Unit(benchmark::kMillisecond);

void BM_RefractionPrepare(benchmark::State& state) {
  Scene scene = RefractingPlane();
  for (auto _ : state) {
    PrepareRefraction(scene.objects[0]);
    glFinish();
  }
}
BENCHMARK(BM_RefractionPrepare)->Unit(benchmark::kMillisecond);

// A ball of 1,280 faces, still, with 10 fur shells at a lag of 20 frames.
Scene FurBall() {
  UseCaps(true);
  mesh::MeshFile file;
  file.objects.push_back(testing::Icosphere("BALL", 3, 1.5f, 0, 0, 0));
  Scene scene = testing::ReadScene(mesh::Write3ds(file));
  SceneObject& o = scene.objects[0];
  CreateKeyList(o.positionTrack, 1);
  AppendKey(o.positionTrack, 0, 0, 0, 0, 0);
  o.texture = int32_t(Texture(64, 64));
  o.fur = 1;
  o.furLayers = 10;
  o.furParameters[0] = 0.3f;
  o.furParameters[1] = 0.2f;
  o.furParameters[2] = 20;
  o.furTexture = int32_t(Texture(64, 64));
  o.furTextureEnvMode = GL_MODULATE;
  o.depthFactor = 1;
  return scene;
}

void BM_FurShells10(benchmark::State& state) {
  Scene scene = FurBall();
  View();
  const float white[4] = {1, 1, 1, 1};
  int32_t frame = 100;
  for (int k = 0; k < 5; ++k) DrawFurShells(scene, 0, frame, nullptr, white);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    DrawObject(scene.objects[0], scene, frame, nullptr);
    glPopMatrix();
    DrawFurShells(scene, 0, frame++, nullptr, white);
    glFinish();
  }
}
BENCHMARK(BM_FurShells10)->Unit(benchmark::kMillisecond);

// The reference: the ball drawn eleven times, plainly, with blending as the shells have it.
void BM_PlainBall11(benchmark::State& state) {
  Scene scene = FurBall();
  View();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int k = 0; k < 11; ++k) {
      glPushMatrix();
      glScalef(1 + 0.03f * k, 1 + 0.03f * k, 1 + 0.03f * k);
      DrawMeshArrays(scene.objects[0], false, false, true);
      glPopMatrix();
    }
    glFinish();
  }
  glDisable(GL_BLEND);
}
BENCHMARK(BM_PlainBall11)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glozmu

int main(int argc, char** argv) {
  if (!glozmu::bench::OpenBenchWindow("glozmu_bench_surface_effects", glozmu::kWidth, glozmu::kHeight))
    return 1;
  using glozmu::bench::BenchTimes;
  return glozmu::bench::RunBenchmarks(argc, argv, [](const BenchTimes& t) {
    const double plain = t.Cpu("BM_PlainPlane"), ball = t.Cpu("BM_PlainBall11");
    if (plain <= 0 || ball <= 0) return;
    std::printf("main-thread CPU per frame, against the same 2,000-face plane in one plain pass (%.3f ms):\n",
                plain);
    const struct {
      const char* bench;
      const char* what;
    } planes[] = {{"BM_BumpDot3", "DOT3 bump: relief and lit pass"},
                  {"BM_BumpEmboss", "emboss bump, two units"},
                  {"BM_BumpRipples256", "DOT3 bump with a rippling 256 x 256 image"},
                  {"BM_BumpPrepareDot3", "light vectors alone (engine only)"},
                  {"BM_BumpPrepareRipples256", "light vectors and a frame of ripples, uploaded"},
                  {"BM_Refraction", "refraction: grab, coordinates, base and 4 copies"},
                  {"BM_RefractionPrepare", "refraction's grab and coordinates alone"}};
    for (const auto& p : planes) {
      const double ms = t.Cpu(p.bench);
      if (ms > 0) std::printf("  %-52s %.3f ms = %.2fx\n", p.what, ms, ms / plain);
    }
    const double fur = t.Cpu("BM_FurShells10");
    if (fur > 0)
      std::printf(
          "fur ball of 1,280 faces, its draw and 10 shells %.3f ms = %.2fx 11 plain draws (%.3f ms)\n", fur,
          fur / ball, ball);
  });
}
