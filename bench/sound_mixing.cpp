// Cost of the sound system's mixing thread on the silent output (MP3 stream, spectrum, and the
// loading module) as a fraction of one core, and the time from a seek until the new position is
// heard, against the length of one show frame (1/60 s).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound.h"
#include "support/music_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts CPU time of every thread in the process, so the mixing thread's work shows up while the
// caller only sleeps.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Ten seconds of a busy signal: two tones and noise, so the encoder spends real bits.
const std::string& SoundtrackMp3() {
  // Encoded once, on the first call, and shared by both benchmarks, which call this before their
  // timed loops.
  static const std::string mp3 = [] {
    const int frames = 10 * glozmu::kSoundMixRate;
    std::vector<float> signal = glozmu::testing::SineWave(220.0, 0.3, frames);
    const std::vector<float> high = glozmu::testing::SineWave(2500.0, 0.2, frames);
    uint32_t state = 1;
    for (size_t i = 0; i < signal.size(); ++i) {
      // The fixed seed and wrapping unsigned arithmetic give the same noise each run; read as
      // signed and divided by 2^31, it stays within -0.1 to 0.1.
      state = state * 1664525u + 1013904223u;
      signal[i] += high[i] + float(int32_t(state) / 2147483648.0 * 0.1);
    }
    return glozmu::testing::EncodeMp3(signal, {.kbps = 192});
  }();
  return mp3;
}

glozmu::SoundModule* LoadModule() {
  const std::string mod = glozmu::testing::TinyModule();
  return glozmu::LoadSoundModuleFromMemory(std::vector<uint8_t>(mod.begin(), mod.end()));
}

void BM_MixingThreadShareOfOneCore(benchmark::State& state) {
  const bool withModule = state.range(0) != 0;
  glozmu::StartSoundSystem(glozmu::SoundOutput::Silent);
  glozmu::SoundStream* stream =
      glozmu::OpenSoundStreamFromMemory({SoundtrackMp3().begin(), SoundtrackMp3().end()}, true);
  glozmu::SoundModule* module = withModule ? LoadModule() : nullptr;
  glozmu::ActivateSpectrum(true);
  glozmu::PlayStream(stream);
  glozmu::PlayModule(module);
  // Lets playback get going first, so that start-up work stays out of the readings.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = Clock::now();
    // This thread sleeps, so the CPU time gained is almost wholly that of other threads. Wall time
    // is measured too, because a sleep may overrun its two seconds.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    cpu += ProcessCpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(Clock::now() - wall0).count();
    benchmark::DoNotOptimize(glozmu::SpectrumBands());
  }
  // Ratio of sums over all iterations: 0.06 s of CPU in 6 s of wall time gives 1 percent.
  state.counters["core_share_pct"] = 100.0 * cpu / wall;
  glozmu::CloseSoundStream(stream);
  glozmu::FreeSoundModule(module);
  glozmu::CloseSoundSystem();
}
// Arg 0 runs without the module, 1 with it. The count is fixed at three because each iteration
// lasts two seconds.
BENCHMARK(BM_MixingThreadShareOfOneCore)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SeekToAudible(benchmark::State& state) {
  glozmu::StartSoundSystem(glozmu::SoundOutput::Silent);
  glozmu::SoundStream* stream =
      glozmu::OpenSoundStreamFromMemory({SoundtrackMp3().begin(), SoundtrackMp3().end()}, true);
  glozmu::ActivateSpectrum(true);
  glozmu::PlayStream(stream);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double total = 0, worst = 0;
  int64_t target = 1000;
  for (auto _ : state) {
    // Repeatable jumps both ways: 1000 leads to 8234, then 4872, then 8338. The remainder stays
    // below 9000, at least a second before the soundtrack's end.
    target = (target * 7 + 1234) % 9000;
    const auto start = Clock::now();
    glozmu::SeekStreamMs(stream, target);
    // Spins without sleeping, so no timer delay is added to the latency. Reaching the target is
    // not enough; the position must have moved past it.
    while (glozmu::StreamPositionMs(stream) <= target) {
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    total += ms;
    worst = std::max(worst, ms);
  }
  // One frame is about 16.67 ms, so a latency of 25 ms is reported as 1.5 frames.
  const double frameMs = 1000.0 / 60.0;
  state.counters["latency_ms"] = total / double(state.iterations());
  state.counters["latency_frames"] = total / double(state.iterations()) / frameMs;
  state.counters["worst_frames"] = worst / frameMs;
  glozmu::CloseSoundStream(stream);
  glozmu::CloseSoundSystem();
}
BENCHMARK(BM_SeekToAudible)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
