// Authoring latency with the real player in debug mode, its zep_live.so and glozmu-live: the time
// from saving the project file to the new project on the screen (the editor sees the save, builds
// the project and sends it; the player swaps it in before its next frame). The reference, in the
// same session, is the time from a seek typed into the editor to the sought picture on the screen:
// the same way through the link and the frame loop without the file watch and the build. Both are
// read off the player's window as a user would see them. Run under a display:
//   xvfb-run -a glozmu_bench_live_reload
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "support/bench_report.h"
#include "support/live_session.h"
#include "support/tiny_production.h"

namespace {

using glozmu::testing::ColourProject;
using glozmu::testing::Rgb;
using Clock = std::chrono::steady_clock;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

struct Session {
  glozmu::testing::TempDir production;
  glozmu::testing::LiveSession live;
  std::string error;
};

// One session for the whole run, started on first use.
Session& TheSession() {
  static const std::unique_ptr<Session> session = [] {
    auto s = std::make_unique<Session>();
    if (!glozmu::testing::WriteTinyProduction(s->production, 30)) {
      s->error = "glozmu-sqp failed";
    } else if (!s->live.Start(s->production.path(), ColourProject({{0, 30, kRed}}), s->error)) {
    } else if (!glozmu::testing::WaitUntil([&] { return s->live.Shows(kRed); })) {
      s->error = "the editor's project never showed";
    }
    return s;
  }();
  return *session;
}

// Seconds from `act` until the screen shows `colour`; negative when it never does.
template <typename Act>
double SecondsUntilShown(Session& session, const Rgb& colour, Act act) {
  const auto start = Clock::now();
  act();
  if (!glozmu::testing::WaitUntil([&] { return session.live.Shows(colour); }, std::chrono::seconds(10)))
    return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SaveToScreen(benchmark::State& state) {
  Session& session = TheSession();
  if (!session.error.empty()) return state.SkipWithError(session.error.c_str());
  int flip = 0;
  for (auto _ : state) {
    const Rgb colour = ++flip % 2 ? kYellow : kRed;
    const double seconds = SecondsUntilShown(session, colour, [&] {
      session.live.Save(ColourProject({{0, 30, colour}}));
    });
    if (seconds < 0) return state.SkipWithError("a saved project never showed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_SaveToScreen)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SeekToScreen(benchmark::State& state) {
  Session& session = TheSession();
  if (!session.error.empty()) return state.SkipWithError(session.error.c_str());
  session.live.Save(ColourProject({{0, 15, kGreen}, {15, 30, kBlue}}));
  int flip = 0;
  for (auto _ : state) {
    const bool early = ++flip % 2;
    const double seconds = SecondsUntilShown(session, early ? kGreen : kBlue,
                                             [&] { session.live.Command(early ? "seek 5" : "seek 20"); });
    if (seconds < 0) return state.SkipWithError("a seek never showed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_SeekToScreen)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes& times) {
    const double save = times.Real("BM_SaveToScreen"), seek = times.Real("BM_SeekToScreen");
    if (save > 0 && seek > 0)
      std::printf(
          "save to screen / seek to screen: %.2f (%.1f ms vs %.1f ms; the target for a save is 250 ms)\n",
          save / seek, save, seek);
  });
}
