// Frame pacing of the real player on an empty show with a silent soundtrack, at 640 × 480 and
// 1280 × 720: how many frames are drawn on their own music frame, how far into its frame the music
// is when drawing begins, and the CPU time per frame of the main thread's wait and of the whole
// player process (llvmpipe's threads and the mixer included). The reference, measured in the same
// run, is the player with GLOZMU_BENCH_SPIN_WAIT set, which polls the clock the whole way between
// frames instead of sleeping until shortly before the next one. Each run plays 30 s of music
// (GLOZMU_BENCH_SECONDS to change); the ratios are taken over the totals of all repetitions, and on a
// shared machine interleaved repetitions even out the load the two waits meet:
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// Run under a display that holds 1280 × 720:
//   xvfb-run -a -s "-screen 0 1920x1080x24" glozmu_bench_frame_pacing
// BM_PlanePacing plays, with the new wait at 640 × 480, a show whose every frame draws spectrum
// circles into a 256 × 256 pixel plane, warps it, uploads it into a canvas texture and shows it on a
// full-screen sprite; its reference is the empty show in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "support/bench_report.h"
#include "support/player_stats.h"
#include "support/silent_show.h"

namespace {

// Totals over every run of one wait at one size.
struct Pacing {
  long long drawn = 0, skipped = 0;
  double lateMs = 0;        // music ms into the frame when drawing began
  double engineMs = 0;      // main thread's CPU time drawing
  double waitMs = 0;        // main thread's CPU time waiting on the clock
  double processCpuMs = 0;  // CPU time of every thread of the player
  double PerFrame(double total) const { return drawn > 0 ? total / double(drawn) : 0; }
  double OnTimeShare() const { return drawn + skipped > 0 ? double(drawn) / double(drawn + skipped) : 0; }
};

// By "old"/"new" and size.
std::map<std::pair<bool, int>, Pacing> results;

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double ShowSeconds() {
  const char* text = std::getenv("GLOZMU_BENCH_SECONDS");
  return text ? std::atof(text) : 30.0;
}

// The plane show: one 256 x 256 plane on the canvas PLANEPIC, a sprite covering the 2D space.
constexpr const char* kPlaneScript =
    "[MATERIALS]\r\nPARAM = PLANEPIC, ?, 256, RGBA, NORMAL, CLAMP, 1, 0, 0\r\n\r\n"
    "[SPRITES]\r\nPARAM = SCREEN, PLANEPIC, MODULATE, 1.3333, 1\r\n\r\n"
    "[MOVELISTS]\r\nPARAM = PLANE, PLANEPIC, 256, 256, 0, 0, 0\r\n";

std::string PlaneTracks(double seconds) {
  const std::string length = std::to_string(seconds);
  return "[{\"name\": \"plane\", \"start\": 0, \"length\": " + length +
         ", \"layer\": 1, \"clips\": ["
         "{\"family\": \"GL\", \"command\": \"STATE\", \"params\": [{\"name\": \"NAME\", \"text\": "
         "\"CLEAR\"}, {\"name\": \"VALUE\", \"value\": 7}]},"
         "{\"family\": \"MOVELIST\", \"command\": \"REFRESH\", \"params\": [{\"name\": \"NAME\", \"text\": "
         "\"PLANE\"}, {\"name\": \"AMOUNT\", \"value\": 0.01}, {\"name\": \"SCALING\", \"value\": 0.4}, "
         "{\"name\": \"ROT\", \"value\": 0.3}, {\"name\": \"MODE\", \"value\": 0}]},"
         "{\"family\": \"MOVELIST\", \"command\": \"RENDER2PIC\", \"params\": [{\"name\": \"NAME\", "
         "\"text\": \"PLANE\"}, {\"name\": \"AMOUNT\", \"value\": 32}, {\"name\": \"SPEED\", \"value\": "
         "0.01}, {\"name\": \"STYLE\", \"value\": 11}]},"
         "{\"family\": \"MOVELIST\", \"command\": \"RENDER\", \"params\": [{\"name\": \"NAME\", \"text\": "
         "\"PLANE\"}, {\"name\": \"NAME2\", \"text\": \"PLANE\"}, {\"name\": \"SPEED\", \"value\": 0.005}]},"
         "{\"family\": \"SPRITE\", \"command\": \"RENDER\", \"params\": [{\"name\": \"NAME\", \"text\": "
         "\"SCREEN\"}, {\"name\": \"STYLE\", \"value\": 0}]}]}]";
}

// A show of the benchmark's length (empty, or the plane show) and its silent soundtrack, made once.
const std::filesystem::path& Production(bool plane) {
  static std::map<bool, std::filesystem::path> made;
  if (auto it = made.find(plane); it != made.end()) return it->second;
  const double seconds = ShowSeconds();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (plane ? "glozmu-bench-pacing-plane" : "glozmu-bench-pacing");
  return made[plane] = glozmu::bench::MakeSilentShow(path, seconds, plane ? PlaneTracks(seconds) : "[]",
                                                     plane ? kPlaneScript : "");
}

// Plays a production once through the real player and reads its statistics; false unless it played
// to the show's end.
bool PlayOnce(const std::filesystem::path& production, bool spin, int width, int height, Pacing& run) {
  const double cpuBefore = ChildrenCpuSeconds();
  const glozmu::testing::PlayerRun played = glozmu::testing::PlayForStats(
      production, "--window " + std::to_string(width) + "x" + std::to_string(height),
      std::chrono::seconds(int(ShowSeconds()) + 120), spin ? "GLOZMU_BENCH_SPIN_WAIT=1" : "");
  const double cpu = ChildrenCpuSeconds() - cpuBefore;
  if (!played.Ended()) return false;
  const glozmu::testing::PlayerStats& stats = played.stats;
  // The player prints averages per frame; the totals add up over repetitions.
  run.drawn = stats.drawn;
  run.skipped = stats.skipped;
  run.lateMs = stats.lateMs * double(stats.drawn);
  run.engineMs = stats.engineMs * double(stats.drawn);
  run.waitMs = stats.waitMs * double(stats.drawn);
  run.processCpuMs = cpu * 1000;
  return true;
}

void AddRun(Pacing& total, const Pacing& run, benchmark::State& state) {
  total.drawn += run.drawn;
  total.skipped += run.skipped;
  total.lateMs += run.lateMs;
  total.engineMs += run.engineMs;
  total.waitMs += run.waitMs;
  total.processCpuMs += run.processCpuMs;
  state.counters["frames_drawn"] = double(run.drawn);
  state.counters["frames_skipped"] = double(run.skipped);
  state.counters["on_time_share"] = run.OnTimeShare();
  state.counters["late_ms"] = run.PerFrame(run.lateMs);
  state.counters["engine_ms_per_frame"] = run.PerFrame(run.engineMs);
  state.counters["wait_cpu_ms_per_frame"] = run.PerFrame(run.waitMs);
  state.counters["process_cpu_ms_per_frame"] = run.PerFrame(run.processCpuMs);
}

void BM_ShowPacing(benchmark::State& state) {
  const bool spin = state.range(0) != 0;
  const int width = int(state.range(1)), height = int(state.range(2));
  state.SetLabel(std::string(spin ? "old: polling wait" : "new: sleep, then poll") + ", " +
                 std::to_string(width) + "x" + std::to_string(height));
  if (Production(false).empty()) {
    state.SkipWithError("glozmu-sqp failed");
    return;
  }
  Pacing run;
  for (auto _ : state) {
    if (!PlayOnce(Production(false), spin, width, height, run)) {
      state.SkipWithError("the player did not play the show to its end with its statistics");
      return;
    }
  }
  AddRun(results[{spin, width}], run, state);
}
// The reference and the new wait one after the other at each size.
BENCHMARK(BM_ShowPacing)
    ->Args({1, 640, 480})
    ->Args({0, 640, 480})
    ->Args({1, 1280, 720})
    ->Args({0, 1280, 720})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Empty show and plane show, by "plane".
std::map<bool, Pacing> planeResults;

void BM_PlanePacing(benchmark::State& state) {
  const bool plane = state.range(0) != 0;
  state.SetLabel(plane ? "256 x 256 plane every frame, 640x480" : "empty show, 640x480");
  if (Production(plane).empty()) {
    state.SkipWithError("glozmu-sqp failed");
    return;
  }
  Pacing run;
  for (auto _ : state) {
    if (!PlayOnce(Production(plane), false, 640, 480, run)) {
      state.SkipWithError("the player did not play the show to its end with its statistics");
      return;
    }
  }
  AddRun(planeResults[plane], run, state);
}
BENCHMARK(BM_PlanePacing)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

double Ratio(double now, double before) { return before > 0 ? now / before : 0; }

}  // namespace

int main(int argc, char** argv) {
  const int result = glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes&) {
    for (const int width : {640, 1280}) {
      const auto before = results.find({true, width}), now = results.find({false, width});
      if (before == results.end() || now == results.end()) continue;
      const Pacing &o = before->second, &n = now->second;
      std::printf(
          "%s, new wait / polling wait: frames on their music frame %.3f (%.4f vs %.4f), ms into the "
          "frame %.2f (%.3f vs %.3f), wait CPU per frame %.3f, process CPU per frame %.3f (%.2f vs %.2f "
          "ms)\n",
          width == 640 ? "640 x 480" : "1280 x 720", Ratio(n.OnTimeShare(), o.OnTimeShare()), n.OnTimeShare(),
          o.OnTimeShare(), Ratio(n.PerFrame(n.lateMs), o.PerFrame(o.lateMs)), n.PerFrame(n.lateMs),
          o.PerFrame(o.lateMs), Ratio(n.PerFrame(n.waitMs), o.PerFrame(o.waitMs)),
          Ratio(n.PerFrame(n.processCpuMs), o.PerFrame(o.processCpuMs)), n.PerFrame(n.processCpuMs),
          o.PerFrame(o.processCpuMs));
    }
    const auto empty = planeResults.find(false), plane = planeResults.find(true);
    if (empty != planeResults.end() && plane != planeResults.end()) {
      const Pacing &e = empty->second, &p = plane->second;
      std::printf(
          "640 x 480, 256 x 256 plane every frame / empty show: frames on their music frame %.4f (%lld of "
          "%lld) "
          "vs %.4f, ratio %.4f; engine time per frame %.3f vs %.3f ms\n",
          p.OnTimeShare(), p.drawn, p.drawn + p.skipped, e.OnTimeShare(),
          Ratio(p.OnTimeShare(), e.OnTimeShare()), p.PerFrame(p.engineMs), e.PerFrame(e.engineMs));
    }
  });
  for (const char* name : {"glozmu-bench-pacing", "glozmu-bench-pacing-plane"})
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / name);
  return result;
}
