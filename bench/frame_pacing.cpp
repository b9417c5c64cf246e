// Frame pacing. BM_FrameWait compares, in this process, the show's wait between frames (sleep until
// shortly before the next frame, then poll: the player's own SleepBeforeFrameUs and frame clock,
// linked in) with the reference, a wait that polls the clock the whole way, on a stand-in music
// clock (the monotonic clock in whole milliseconds, as the silent output reports it) and stand-in
// frames of fixed CPU work: how many frames are drawn on their own music frame, how far into its
// frame the music is when drawing begins, and the wait's CPU time per frame.
// BM_ShowPacing plays the real player on an empty show with a silent soundtrack at 640 × 480 (the
// reference) and 1280 × 720: the same figures and the CPU time per frame of the whole player
// process (llvmpipe's threads and the mixer included). Each run lasts 30 s of music
// (GLOZMU_BENCH_SECONDS to change); the ratios are taken over the totals of all repetitions, and on a
// shared machine interleaved repetitions even out the load the runs meet:
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// Run under a display that holds 1280 × 720:
//   xvfb-run -a -s "-screen 0 1920x1080x24" glozmu_bench_frame_pacing
// BM_PlanePacing plays, at 640 × 480, a show whose every frame draws spectrum circles into a
// 256 × 256 pixel plane, warps it, uploads it into a canvas texture and shows it on a full-screen
// sprite; its reference is the empty show in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "app/frame_clock.h"
#include "app/frame_stats.h"
#include "support/bench_report.h"
#include "support/player_stats.h"
#include "support/silent_show.h"

namespace {

// Totals over every run of one wait, or of the player at one size.
struct Pacing {
  long long drawn = 0, skipped = 0;
  double lateMs = 0;        // music ms into the frame when drawing began
  double engineMs = 0;      // main thread's CPU time drawing
  double waitMs = 0;        // main thread's CPU time waiting on the clock
  double processCpuMs = 0;  // CPU time of every thread of the player (in-process: of the one thread)
  double PerFrame(double total) const { return drawn > 0 ? total / double(drawn) : 0; }
  double OnTimeShare() const { return drawn + skipped > 0 ? double(drawn) / double(drawn + skipped) : 0; }
};

// The in-process waits by "polling" and frame work (µs); the player by width.
std::map<std::pair<bool, int>, Pacing> waitResults;
std::map<int, Pacing> results;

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
bool PlayOnce(const std::filesystem::path& production, int width, int height, Pacing& run) {
  const double cpuBefore = ChildrenCpuSeconds();
  const glozmu::testing::PlayerRun played = glozmu::testing::PlayForStats(
      production, "--window " + std::to_string(width) + "x" + std::to_string(height),
      std::chrono::seconds(int(ShowSeconds()) + 120), "");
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

// The music's position in whole milliseconds since `start`, as the silent output reports it.
int64_t MusicMs(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

// A frame's drawing: CPU work of the main thread for that long.
void DrawFor(std::chrono::microseconds work) {
  const auto end = std::chrono::steady_clock::now() + work;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Frames of `work` each, for `seconds` of music, waiting between them as the show does (or polling
// the whole way): the same steps as the show clock's wait outside a capture.
Pacing PlayWaits(bool polling, std::chrono::microseconds work, double seconds) {
  using glozmu::FrameClock;
  Pacing run;
  const auto start = std::chrono::steady_clock::now();
  const int32_t last = FrameClock::Frame(int64_t(seconds * 1000));
  for (int32_t previous = 0; previous < last;) {
    const double waitStart = glozmu::ThreadCpuSeconds();
    int64_t ms = MusicMs(start);
    int32_t frame = FrameClock::Frame(ms);
    while (frame <= previous) {
      if (!polling) {
        const int64_t sleepUs = glozmu::SleepBeforeFrameUs(FrameClock::FirstMs(int64_t(previous) + 1) - ms);
        if (sleepUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
      }
      ms = MusicMs(start);
      frame = FrameClock::Frame(ms);
    }
    run.waitMs += (glozmu::ThreadCpuSeconds() - waitStart) * 1000;
    run.lateMs += double(ms - FrameClock::FirstMs(frame));
    run.skipped += frame - previous - 1;
    ++run.drawn;
    previous = frame;
    const double drawStart = glozmu::ThreadCpuSeconds();
    DrawFor(work);
    run.engineMs += (glozmu::ThreadCpuSeconds() - drawStart) * 1000;
  }
  run.processCpuMs = run.waitMs + run.engineMs;
  return run;
}

void BM_FrameWait(benchmark::State& state) {
  const bool polling = state.range(0) != 0;
  const int workUs = int(state.range(1));
  state.SetLabel(std::string(polling ? "reference: polling wait" : "sleep, then poll") + ", frames of " +
                 std::to_string(workUs / 1000) + " ms");
  Pacing run;
  for (auto _ : state) run = PlayWaits(polling, std::chrono::microseconds(workUs), ShowSeconds());
  AddRun(waitResults[{polling, workUs}], run, state);
}
// The reference and the show's wait one after the other, with light and heavy frames.
BENCHMARK(BM_FrameWait)
    ->Args({1, 4000})
    ->Args({0, 4000})
    ->Args({1, 12000})
    ->Args({0, 12000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ShowPacing(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  state.SetLabel("the player, " + std::to_string(width) + "x" + std::to_string(height));
  if (Production(false).empty()) {
    state.SkipWithError("glozmu-sqp failed");
    return;
  }
  Pacing run;
  for (auto _ : state) {
    if (!PlayOnce(Production(false), width, height, run)) {
      state.SkipWithError("the player did not play the show to its end with its statistics");
      return;
    }
  }
  AddRun(results[width], run, state);
}
// The reference size first.
BENCHMARK(BM_ShowPacing)->Args({640, 480})->Args({1280, 720})->Iterations(1)->Unit(benchmark::kSecond);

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
    if (!PlayOnce(Production(plane), 640, 480, run)) {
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
    for (const int workUs : {4000, 12000}) {
      const auto before = waitResults.find({true, workUs}), now = waitResults.find({false, workUs});
      if (before == waitResults.end() || now == waitResults.end()) continue;
      const Pacing &o = before->second, &n = now->second;
      std::printf(
          "frames of %d ms, sleep-then-poll / polling wait: frames on their music frame %.3f (%.4f vs %.4f), "
          "ms into the frame %.2f (%.3f vs %.3f), wait CPU per frame %.3f (%.3f vs %.3f ms)\n",
          workUs / 1000, Ratio(n.OnTimeShare(), o.OnTimeShare()), n.OnTimeShare(), o.OnTimeShare(),
          Ratio(n.PerFrame(n.lateMs), o.PerFrame(o.lateMs)), n.PerFrame(n.lateMs), o.PerFrame(o.lateMs),
          Ratio(n.PerFrame(n.waitMs), o.PerFrame(o.waitMs)), n.PerFrame(n.waitMs), o.PerFrame(o.waitMs));
    }
    const auto small = results.find(640), large = results.find(1280);
    if (small != results.end() && large != results.end()) {
      const Pacing &o = small->second, &n = large->second;
      std::printf(
          "the player, 1280 x 720 / 640 x 480: frames on their music frame %.3f (%.4f vs %.4f), ms into the "
          "frame %.2f (%.3f vs %.3f), wait CPU per frame %.3f, process CPU per frame %.3f (%.2f vs %.2f "
          "ms)\n",
          Ratio(n.OnTimeShare(), o.OnTimeShare()), n.OnTimeShare(), o.OnTimeShare(),
          Ratio(n.PerFrame(n.lateMs), o.PerFrame(o.lateMs)), n.PerFrame(n.lateMs), o.PerFrame(o.lateMs),
          Ratio(n.PerFrame(n.waitMs), o.PerFrame(o.waitMs)),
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
