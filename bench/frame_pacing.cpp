// Frame pacing of an empty show at 640 × 480: the real player plays a silent production for 30 s
// (GLOZMU_BENCH_SECONDS to change) and reports how many frames were drawn on their own music frame
// and its own CPU time per frame outside the wait for the clock. The reference, measured in the
// same run, is a bare GLUT frame of the same size (clear and swap) in this process.
// Run under a display: xvfb-run -a -s "-screen 0 1024x768x24" glozmu_bench_frame_pacing
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/music_fixture.h"

namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double bareFrameMs = 0;

void BM_BareGlutFrame(benchmark::State& state) {
  static int window = 0;
  if (window == 0) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(640, 480);
    window = glutCreateWindow("bench");
  }
  double cpu = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();
    cpu += ThreadSeconds() - start;
    ++frames;
  }
  bareFrameMs = cpu * 1000 / double(frames);
  state.counters["cpu_ms_per_frame"] = bareFrameMs;
}
BENCHMARK(BM_BareGlutFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_EmptyShowPacing(benchmark::State& state) {
  const char* secondsText = std::getenv("GLOZMU_BENCH_SECONDS");
  const double seconds = secondsText ? std::atof(secondsText) : 30.0;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "glozmu-bench-pacing";
  std::filesystem::create_directories(dir / "scr");
  {
    std::ofstream json(dir / "show.json");
    json << "{\"start\": 0, \"end\": " << seconds << ", \"name\": \"empty\", \"tracks\": []}";
  }
  {
    std::ofstream mp3(dir / "halcyra.mp3", std::ios::binary);
    const auto silence = glozmu::testing::SineWave(440, 0.0, int((seconds + 1) * 44100));
    mp3 << glozmu::testing::EncodeMp3(silence);
  }
  const std::string bin = GLOZMU_BINARY_DIR;
  if (std::system((bin + "/glozmu-sqp build " + (dir / "show.json").string() + " " +
                   (dir / "scr" / "script.sqp").string())
                      .c_str()) != 0) {
    state.SkipWithError("glozmu-sqp failed");
    return;
  }
  long long drawn = 0, skipped = 0;
  double engineMs = 0, waitMs = 0;
  for (auto _ : state) {
    const std::string command =
        "GLOZMU_MESSAGES=stderr:no " + bin + "/glozmu --data " + dir.string() +
        " --window 640x480 --sound none --stats 2>&1 >/dev/null | grep 'frames drawn'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512] = {};
    if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr ||
        std::sscanf(line, "glozmu: %lld frames drawn, %lld skipped; engine time %lf ms per frame, %lf ms",
                    &drawn, &skipped, &engineMs, &waitMs) != 4) {
      state.SkipWithError("the player printed no statistics");
    }
    if (pipe) pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  state.counters["frames_drawn"] = double(drawn);
  state.counters["frames_skipped"] = double(skipped);
  state.counters["on_time_share"] = drawn + skipped > 0 ? double(drawn) / double(drawn + skipped) : 0;
  state.counters["engine_ms_per_frame"] = engineMs;
  state.counters["engine_vs_bare_frame"] = bareFrameMs > 0 ? engineMs / bareFrameMs : 0;
  state.counters["clock_wait_ms_per_frame"] = waitMs;
}
BENCHMARK(BM_EmptyShowPacing)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
