// A clear under the letterbox at 1920 x 1080, in wall time to glFinish (the work is llvmpipe's
// rasterising threads, not the main thread): the scissored clear of all buffers, as every clear of
// the show was, against the clear that runs unscissored when the bars already hold every clear
// value — with the bars' colour and with transparent black (the window keeps no alpha; the sample
// show's frame clear), both unscissored, and with another colour (stays scissored: the check alone). Reference in the same run: one unscissored clear of all buffers.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" glozmu_bench_letterbox_clear
#include <GL/gl.h>

#include <cstdio>

#include "core/rounding.h"
#include "gl/letterbox_clear.h"
#include "support/bench_report.h"
#include "support/bench_window.h"

namespace glozmu {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr GLbitfield kAll = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

// Bars cleared as the player clears them, the picture's scissor set, then the colour to clear with.
void Letterbox(float red, float alpha) {
  const int bar = RoundToInt32(0.2 * kHeight);
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  for (int y : {0, RoundToInt32(0.8 * kHeight)}) {
    glScissor(0, y, kWidth, bar);
    glClear(kAll);
  }
  NoteLetterboxBarsCleared();
  glScissor(0, bar, kWidth, RoundToInt32(0.6 * kHeight));
  glClearColor(red, 0, 0, alpha);
  glFinish();
}

enum class Clear { kScissored, kKeepingBars, kWhole };

void Clears(benchmark::State& state, Clear clear, float red, float alpha) {
  Letterbox(red, alpha);
  if (clear == Clear::kWhole) glDisable(GL_SCISSOR_TEST);
  for (auto _ : state) {
    if (clear == Clear::kKeepingBars)
      ClearKeepingBars(kAll);
    else
      glClear(kAll);
    glFinish();
  }
}

void BM_ScissoredClear(benchmark::State& state) { Clears(state, Clear::kScissored, 0.5f, 1); }
void BM_KeepingBarsSameColour(benchmark::State& state) { Clears(state, Clear::kKeepingBars, 0, 1); }
// The sample show's frame clear: the window keeps no alpha, so this is the bars' colour too.
void BM_KeepingBarsTransparentBlack(benchmark::State& state) { Clears(state, Clear::kKeepingBars, 0, 0); }
void BM_KeepingBarsOtherColour(benchmark::State& state) { Clears(state, Clear::kKeepingBars, 0.5f, 1); }
void BM_WholeClear(benchmark::State& state) { Clears(state, Clear::kWhole, 0.5f, 1); }
BENCHMARK(BM_ScissoredClear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepingBarsSameColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepingBarsTransparentBlack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepingBarsOtherColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeClear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace glozmu

int main(int argc, char** argv) {
  if (!glozmu::bench::OpenBenchWindow("glozmu_bench_letterbox_clear", glozmu::kWidth, glozmu::kHeight)) return 1;
  using glozmu::bench::BenchTimes;
  return glozmu::bench::RunBenchmarks(argc, argv, [](const BenchTimes& t) {
    const double scissored = t.Real("BM_ScissoredClear"), whole = t.Real("BM_WholeClear");
    if (scissored <= 0 || whole <= 0) return;
    std::printf("a clear of all buffers under the 1080p letterbox, wall time to glFinish, against the scissored "
                "clear (%.2f ms):\n", scissored);
    for (const char* name :
         {"BM_KeepingBarsSameColour", "BM_KeepingBarsTransparentBlack", "BM_KeepingBarsOtherColour", "BM_WholeClear"})
      std::printf("  %-32s %.2f ms = %.2fx\n", name + 3, t.Real(name), t.Real(name) / scissored);
  });
}
