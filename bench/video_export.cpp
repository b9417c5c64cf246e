// Video export speed of the real player at 640 × 480 on the fixture show tests/fixtures/gl-show:
// frames per second of --video (H.264 or MPEG-4 with the soundtrack) against --capture to PNG
// files, the reference, in the same run; raw RGB to /dev/null shows what drawing and reading the
// frames back cost before any encoding. Each way runs the player over frames 1 to 30 and 1 to 180
// and counts only the difference, so that start-up and loading drop out. Run under a display:
//   xvfb-run -a glozmu_bench_video_export
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/bench_report.h"
#include "support/child_process.h"
#include "support/music_fixture.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFewFrames = 30, kManyFrames = 180;

enum Way { kPng, kVideo, kRaw };
constexpr const char* kWayNames[] = {"--capture DIR (PNG)", "--video show.mp4",
                                     "--capture - (raw, /dev/null)"};

// The fixture show with a soundtrack a little longer than it; empty when it could not be built.
std::filesystem::path Show() {
  static const glozmu::testing::TempDir show;
  static const bool made = [] {
    const std::filesystem::path fixture = std::filesystem::path(GLOZMU_SOURCE_DIR) / "tests/fixtures/gl-show";
    std::filesystem::create_directories(show.path() / "scr");
    std::filesystem::copy_file(fixture / "scr/script_quince.ini", show.path() / "scr/script_quince.ini");
    show.Write("halcyra.mp3",
               glozmu::testing::EncodeMp3(glozmu::testing::SineWave(330, 0.4, int(3.5 * 44100))));
    show.Write("sarvinto#22.mod", glozmu::testing::TinyModule());
    return glozmu::testing::RunCommand(glozmu::testing::BuiltProgram("glozmu-sqp") + " build " +
                                       (fixture / "show.json").string() + " " +
                                       (show.path() / "scr/script.sqp").string()) == 0;
  }();
  return made ? show.path() : std::filesystem::path();
}

// Wall seconds of one player run over frames 1..last.
double Run(Way way, int last, const glozmu::testing::TempDir& scratch) {
  const std::string frames = " --frames 1:" + std::to_string(last);
  std::string output;
  switch (way) {
    case kPng:
      std::filesystem::remove_all(scratch.path() / "png");
      output = "--capture " + (scratch.path() / "png").string();
      break;
    case kVideo:
      output = "--video " + (scratch.path() / "show.mp4").string();
      break;
    case kRaw:
      output = "--capture -";
      break;
  }
  const auto start = Clock::now();
  const int status = glozmu::testing::RunWithDeadline(
      "GLOZMU_MESSAGES=stderr:no " + glozmu::testing::BuiltProgram("glozmu") + " --data " + Show().string() +
      " --window 640x480 " + output + frames + " > /dev/null 2> /dev/null");
  return status == 0 ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

void BM_Export(benchmark::State& state, Way way) {
  state.SetLabel(kWayNames[way]);
  if (Show().empty()) return state.SkipWithError("glozmu-sqp failed");
  glozmu::testing::TempDir scratch;
  for (auto _ : state) {
    const double few = Run(way, kFewFrames, scratch), many = Run(way, kManyFrames, scratch);
    if (few < 0 || many < 0) return state.SkipWithError("the player failed");
    // Seconds for the frames beyond the first run's, per frame.
    state.SetIterationTime((many - few) / (kManyFrames - kFewFrames));
  }
}
BENCHMARK_CAPTURE(BM_Export, png, kPng)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, video, kVideo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, raw, kRaw)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes& times) {
    const double png = times.Real("BM_Export/png"), video = times.Real("BM_Export/video"),
                 raw = times.Real("BM_Export/raw");
    if (png > 0 && video > 0 && raw > 0)
      std::printf(
          "640 x 480, frames per second: --video / --capture PNG %.2f (%.1f vs %.1f); drawing and reading "
          "back "
          "alone %.1f\n",
          png / video, 1000 / video, 1000 / png, 1000 / raw);
  });
}
