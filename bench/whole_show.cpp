// The whole sample production played in real time by the real player on the silent output, at
// 640 × 480 and 1280 × 720: the share of frames drawn on their own music frame, the main thread's
// CPU time per drawn frame (median and 99th percentile; llvmpipe rasterises on its own threads),
// the time from start to the first show frame, and how far the music clock drifted from the
// monotonic clock by the end. The reference, played in the same run at the same sizes, is an empty
// show of the same length with the same silent output: what the player costs with nothing to draw.
// Run from a release build under a display that holds 1280 × 720:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/glozmu_bench_whole_show
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "support/bench_report.h"
#include "support/player_stats.h"
#include "support/silent_show.h"

namespace {

const std::filesystem::path kDemo = GLOZMU_BINARY_DIR "/demo";

using glozmu::testing::PlayerStats;

// By "sample show or empty" and width.
std::map<std::pair<bool, int>, PlayerStats> results;

// An empty show as long as the sample and its silent soundtrack, made once.
const std::filesystem::path& EmptyShow() {
  static const std::filesystem::path dir =
      glozmu::bench::MakeSilentShow(std::filesystem::temp_directory_path() / "glozmu-bench-whole-show",
                                    glozmu::testing::SampleShowEndSeconds());
  return dir;
}

void BM_WholeShow(benchmark::State& state) {
  const bool sample = state.range(0) != 0;
  const int width = int(state.range(1)), height = int(state.range(2));
  state.SetLabel(std::string(sample ? "sample show" : "empty show") + ", " + std::to_string(width) + "x" +
                 std::to_string(height));
  const std::filesystem::path data = sample ? kDemo : EmptyShow();
  if (data.empty() || !std::filesystem::exists(data)) {
    state.SkipWithError("no production to play (build the demo target; glozmu-sqp must work)");
    return;
  }
  // The show in real time, with room for loading on a busy machine.
  const auto deadline = std::chrono::seconds(int(glozmu::testing::SampleShowEndSeconds()) + 120);
  PlayerStats run;
  for (auto _ : state) {
    const glozmu::testing::PlayerRun played = glozmu::testing::PlayForStats(
        data, "--window " + std::to_string(width) + "x" + std::to_string(height), deadline);
    if (!played.Ended()) {
      state.SkipWithError("the player did not play the show to its end with its statistics");
      return;
    }
    run = played.stats;
  }
  results[{sample, width}] = run;
  state.counters["on_time_share"] = run.OnTimeShare();
  state.counters["engine_median_ms"] = run.medianMs;
  state.counters["engine_p99_ms"] = run.p99Ms;
  state.counters["first_frame_s"] = run.firstFrameSeconds;
  state.counters["drift_ms"] = run.driftMs;
}
BENCHMARK(BM_WholeShow)
    ->Args({0, 640, 480})
    ->Args({1, 640, 480})
    ->Args({0, 1280, 720})
    ->Args({1, 1280, 720})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

double Ratio(double now, double before) { return before > 0 ? now / before : 0; }

}  // namespace

int main(int argc, char** argv) {
  const int result = glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes&) {
    for (const int width : {640, 1280}) {
      const auto empty = results.find({false, width}), sample = results.find({true, width});
      if (empty == results.end() || sample == results.end()) continue;
      const PlayerStats &e = empty->second, &s = sample->second;
      std::printf(
          "%s, sample show (empty show): frames on their music frame %.4f (%.4f); engine CPU per frame "
          "median %.3f ms (%.3f, ratio %.2f), 99th percentile %.3f ms (%.3f, ratio %.2f); first show frame "
          "%.3f s (%.3f); music clock against the monotonic clock %+.1f ms (%+.1f) over %.1f s\n",
          width == 640 ? "640 x 480" : "1280 x 720", s.OnTimeShare(), e.OnTimeShare(), s.medianMs, e.medianMs,
          Ratio(s.medianMs, e.medianMs), s.p99Ms, e.p99Ms, Ratio(s.p99Ms, e.p99Ms), s.firstFrameSeconds,
          e.firstFrameSeconds, s.driftMs, e.driftMs, s.overSeconds);
    }
  });
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "glozmu-bench-whole-show");
  return result;
}
