// Scene rendering at 640 x 480 on the driver at hand (llvmpipe without a GPU): 20 spheres of
// 2,000 faces, each environment-mapped with a toon ramp blended over it, two lights, box culling.
// The engine's own CPU time per frame is RenderScene's main-thread CPU time minus that of the
// reference, which sends the driver the same drawing (the same arrays, texture generation, ramp
// coordinates and blending, object by object) with none of the engine's work around it; both end
// each frame with glFinish. The real-time share plays a production of that scene through the player
// (silent output, GLOZMU_BENCH_SECONDS of show, 10 by default) against the same show without the
// scene, and counts the frames drawn on their own music frame. On a shared machine, interleaved
// repetitions even out the load:
//   xvfb-run -a -s "-screen 0 1024x768x24" glozmu_bench_scene_render
//       --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gl/display_state.h"
#include "gl/gl_probe.h"
#include "gl/window_size.h"
#include "image/texture.h"
#include "render/engine_globals.h"
#include "render/object_drawing.h"
#include "render/scene_renderer.h"
#include "mesh/load_3ds.h"
#include "support/bench_report.h"
#include "support/music_fixture.h"
#include "write_3ds.h"

namespace {

using namespace glozmu;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kObjects = 20, kRings = 20, kSegments = 50;  // 20 x 50 quads: 2,000 faces

// A sphere of radius 1 around `centre`, rings from pole to pole.
mesh::MeshObject Sphere(const std::string& name, float cx, float cy, float cz) {
  mesh::MeshObject o;
  o.name = name;
  const double pi = 3.14159265358979323846;
  for (int r = 0; r <= kRings; ++r)
    for (int s = 0; s <= kSegments; ++s) {
      const double a = 2 * pi * s / kSegments, b = pi * r / kRings;
      o.vertices.insert(o.vertices.end(), {float(cx + std::sin(b) * std::cos(a)),
                                           float(cy + std::sin(b) * std::sin(a)), float(cz + std::cos(b))});
      o.texCoords.insert(o.texCoords.end(), {float(s) / kSegments, float(r) / kRings});
    }
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
      o.faces.insert(o.faces.end(), {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)});
    }
  return o;
}

// Five by four spheres facing a camera 14 units away, two lights.
std::string SceneFile() {
  mesh::MeshFile file;
  for (int i = 0; i < kObjects; ++i)
    file.objects.push_back(
        Sphere("BALL" + std::to_string(i), float((i % 5 - 2) * 2.6), 0, float((i / 5) * 2.4 - 3.6)));
  file.cameras.push_back({"EYE", {0, -14, 0}, {0, 0, 0}, 0, 35});
  file.lights.push_back({"LEFT", {-10, -10, 5}, {}});
  file.lights.push_back({"RIGHT", {10, -8, -5}, {}});
  return mesh::Write3ds(file);
}

struct Bench {
  Scene scene;
  GLuint envTexture = 0, rampTexture = 0;
};

Bench& Setup() {
  static Bench bench = [] {
    int argc = 1;
    char name[] = "scene-render";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(kWidth, kHeight);
    glutCreateWindow("glozmu scene render");
    SetWindowSize(kWidth, kHeight);
    ResetEngineGlobals();
    ProbeGlCaps(gDisplay.caps, "");
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45, 1.3333, 1, 50);
    glMatrixMode(GL_MODELVIEW);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
      glEnableClientState(array);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    Bench b;
    const std::string bytes = SceneFile();
    Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, b.scene);
    std::vector<uint8_t> env(64 * 64 * 4);
    for (size_t i = 0; i < env.size(); ++i) env[i] = uint8_t(i * 7 % 251);
    glGenTextures(1, &b.envTexture);
    glBindTexture(GL_TEXTURE_2D, b.envTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, env.data());
    b.rampTexture = CreateToonRampTexture(1, 0.6f, 0.2f);
    for (SceneObject& o : b.scene.objects) {
      o.boxCulling = 1;
      o.textureMap = 0;
      o.envMap = 1;
      o.envTexture = int32_t(b.envTexture);
      o.envTextureEnvMode = kEnvReplace;
      o.toon = 1;
      o.toonTexture = int32_t(b.rampTexture);
      o.toonTextureEnvMode = kEnvModulate;
    }
    return b;
  }();
  return bench;
}

void BM_RenderScene(benchmark::State& state) {
  Bench& b = Setup();
  int32_t frame = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene(b.scene, frame, frame - 1);
    ++frame;
    glFinish();
  }
}
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same drawing sent straight to the driver: the camera matrix, then per object and pass its
// arrays (locked as the engine locks them), sphere-map generation with the environment texture,
// and the toon ramp blended over it from coordinates computed once.
void BM_DriverOnly(benchmark::State& state) {
  Bench& b = Setup();
  Scene& scene = b.scene;
  const Vec3 lights[kMaxSceneLights] = {scene.lights[0].position, scene.lights[1].position};
  for (SceneObject& o : scene.objects) PrepareToon(o, 2, lights);
  const SceneCamera& eye = scene.cameras[0];
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(eye.position.x, eye.position.y, eye.position.z, 0, 0, 0, 0, 0, 1);
    const GlCaps& caps = gDisplay.caps;
    const auto arrays = [&](const SceneObject& o) {
      GLint locked = 0;
      if (caps.lockArraysSupported) glGetIntegerv(GL_ARRAY_ELEMENT_LOCK_COUNT_EXT, &locked);
      if (locked > 0) caps.unlockArrays();
      glVertexPointer(3, GL_FLOAT, 0, o.vertices.data());
      glNormalPointer(GL_FLOAT, 0, o.normals.data());
      if (caps.lockArraysSupported) caps.lockArrays(0, o.vertexCount);
      glTexCoordPointer(2, GL_FLOAT, 0, o.texCoords.data());
    };
    for (const SceneObject& o : scene.objects) {
      arrays(o);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glBindTexture(GL_TEXTURE_2D, b.envTexture);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      glDrawElements(GL_TRIANGLES, 3 * o.faceCount, GL_UNSIGNED_INT, o.faces.data());
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_2D);
      glEnable(GL_TEXTURE_1D);
      arrays(o);
      glBindTexture(GL_TEXTURE_1D, b.rampTexture);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
      glDrawElements(GL_TRIANGLES, 3 * o.faceCount, GL_UNSIGNED_INT, o.faces.data());
      glDisable(GL_BLEND);
      glDisable(GL_TEXTURE_1D);
      glEnable(GL_TEXTURE_2D);
    }
    glFinish();
  }
}
BENCHMARK(BM_DriverOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The part of the engine's share that is the toon ramp's coordinates: every vertex against both
// lights.
void BM_PrepareToon(benchmark::State& state) {
  Bench& b = Setup();
  const Vec3 lights[kMaxSceneLights] = {b.scene.lights[0].position, b.scene.lights[1].position};
  for (auto _ : state)
    for (SceneObject& o : b.scene.objects) PrepareToon(o, 2, lights);
}
BENCHMARK(BM_PrepareToon)->Unit(benchmark::kMillisecond);

// The player on a production of the scene, or of nothing; frames drawn and skipped.
struct Pacing {
  long long drawn = 0, skipped = 0;
  double Share() const { return drawn + skipped > 0 ? double(drawn) / double(drawn + skipped) : 0; }
};
std::map<bool, Pacing> pacing;

double ShowSeconds() {
  const char* text = std::getenv("GLOZMU_BENCH_SECONDS");
  return text ? std::atof(text) : 10.0;
}

// Two productions (with and without the scene) sharing the soundtrack; empty path on failure.
std::filesystem::path Production(bool withScene) {
  const double seconds = ShowSeconds();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (withScene ? "glozmu-bench-scene" : "glozmu-bench-empty");
  std::filesystem::create_directories(path / "scr");
  std::filesystem::create_directories(path / "scenes");
  std::ofstream(path / "scenes/balls.3ds", std::ios::binary) << SceneFile();
  std::ofstream(path / "scr/script_quince.ini", std::ios::binary)
      << "[MATERIALS]\r\nPARAM = SHINE, ?, 64, RGB, NORMAL, REPEAT, 1, 1, 0\r\n[3DS]\r\n"
         "SCENENAME = SCENES\\BALLS.3DS\r\n[OBJS]\r\nCURRENTOBJ = BALL\r\nENVMAP = SHINE\r\n"
         "TOON = 1, 0.6, 0.2\r\n";
  const std::string clips =
      withScene
          ? R"([{"family": "SCENE3D", "command": "RENDER", "params": [{"name": "NAME", "text": "BALLS"}]}])"
          : "[]";
  std::ofstream(path / "show.json")
      << "{\"start\": 0, \"end\": " << seconds
      << R"(, "name": "bench", "tracks": [{"name": "t", "start": 0, "offset": 0, )"
      << "\"length\": " << seconds << R"(, "layer": 0, "speed": 1, "clips": )" << clips << "}]}";
  const auto silence = testing::SineWave(440, 0.0, int((seconds + 1) * 44100));
  std::ofstream(path / "halcyra.mp3", std::ios::binary) << testing::EncodeMp3(silence);
  const std::string tool = std::string(GLOZMU_BINARY_DIR) + "/glozmu-sqp build " +
                           (path / "show.json").string() + " " + (path / "scr" / "script.sqp").string();
  if (std::system(tool.c_str()) != 0) return {};
  return path;
}

void BM_PlayInRealTime(benchmark::State& state) {
  const bool withScene = state.range(0) != 0;
  state.SetLabel(withScene ? "scene" : "empty show (reference)");
  const std::filesystem::path data = Production(withScene);
  if (data.empty()) {
    state.SkipWithError("glozmu-sqp failed");
    return;
  }
  Pacing run;
  for (auto _ : state) {
    const std::string command =
        std::string("GLOZMU_MESSAGES=stderr:no ") + GLOZMU_BINARY_DIR + "/glozmu --data " + data.string() +
        " --window 640x480 --sound none --stats 2>&1 >/dev/null | grep " + "'frames drawn'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512] = {};
    const bool read = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
    if (pipe) pclose(pipe);
    if (!read ||
        std::sscanf(line, "glozmu: %lld frames drawn, %lld skipped", &run.drawn, &run.skipped) != 2) {
      state.SkipWithError("the player printed no statistics");
      return;
    }
  }
  pacing[withScene].drawn += run.drawn;
  pacing[withScene].skipped += run.skipped;
  state.counters["on_time_share"] = run.Share();
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_PlayInRealTime)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes& times) {
    const double engine = times.Cpu("BM_RenderScene"), driver = times.Cpu("BM_DriverOnly");
    if (engine > 0 && driver > 0)
      std::printf(
          "RenderScene / driver alone, main-thread CPU per frame: %.3f (%.3f vs %.3f ms); the engine's "
          "own share %.3f ms a frame\n",
          engine / driver, engine, driver, engine - driver);
    if (pacing.count(true) && pacing.count(false))
      std::printf("frames on their music frame, scene / empty show: %.3f (%.4f vs %.4f)\n",
                  pacing[false].Share() > 0 ? pacing[true].Share() / pacing[false].Share() : 0,
                  pacing[true].Share(), pacing[false].Share());
  });
}
