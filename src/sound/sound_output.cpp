#include "sound/sound_output.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/sound.h"
#include "sound/sound_snapshot.h"

namespace glozmu::sound_detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDeviceBufferFrames = 1024;
// The silent output mixes in blocks of this size and keeps one to two blocks ahead of the clock,
// so a late wake-up never lets the clock run past the mixed audio.
constexpr int kSilentBlock = 512;
constexpr int kSilentLead = 2 * kSilentBlock;

enum class Kind { None, Device, Silent };

struct DeviceClock {
  int64_t firstFrame;  // first frame of the block the device asked for last
  int64_t frames;
  int64_t timeNs;  // when it asked
};

struct OutputState {
  Kind kind = Kind::None;
  int rate = 0;
  Clock::time_point start;
  std::atomic<int64_t> lastHeard{0};
  // device
  SDL_AudioDeviceID device = 0;
  int64_t latencyFrames = 0;
  Snapshot<DeviceClock> deviceClock;
  // silent
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::vector<float> block;
  // The exit action that closes the output is registered once for the process; resets keep it.
  bool closesAtExit = false;
};

// Never destroyed: the output may still run while the program exits. Built before main, so before
// the output's thread.
OutputState& gOutput = *new OutputState;

int64_t NanosecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// floor(ns * rate / 1e9) without overflow over any run length.
int64_t FramesIn(int64_t ns, int rate) {
  constexpr int64_t kSecond = 1'000'000'000;
  return ns / kSecond * rate + ns % kSecond * rate / kSecond;
}

// ceil(frames * 1e9 / rate).
int64_t NanosecondsOf(int64_t frames, int rate) {
  constexpr int64_t kSecond = 1'000'000'000;
  return frames / rate * kSecond + (frames % rate * kSecond + rate - 1) / rate;
}

void NameMixingThread() { pthread_setname_np(pthread_self(), kMixingThreadName); }

void DeviceCallback(void*, Uint8* stream, int length) {
  // SDL's audio thread mixes for us: named on its first call.
  thread_local bool named = false;
  if (!named) {
    NameMixingThread();
    named = true;
  }
  OutputState& output = gOutput;
  const int frames = length / int(2 * sizeof(float));
  const int64_t now = NanosecondsSince(output.start);
  const int64_t first = MixOutputBlock(reinterpret_cast<float*>(stream), frames);
  output.deviceClock.Store({first, frames, now});
}

void SilentLoop() {
  NameMixingThread();
  OutputState& output = gOutput;
  int64_t mixed = 0;
  std::unique_lock lock(output.mutex);
  while (!output.stop) {
    lock.unlock();
    const int64_t heard = FramesIn(NanosecondsSince(output.start), output.rate);
    while (mixed < heard + kSilentLead)
      mixed = MixOutputBlock(output.block.data(), kSilentBlock) + kSilentBlock;
    lock.lock();
    const auto due =
        output.start + std::chrono::nanoseconds(NanosecondsOf(mixed - kSilentBlock, output.rate));
    output.wake.wait_until(lock, due, [&] { return output.stop; });
  }
}

void Begin(Kind kind, int rate) {
  OutputState& output = gOutput;
  output.kind = kind;
  output.rate = rate;
  output.start = Clock::now();
  output.lastHeard.store(0);
  output.deviceClock.Store({0, 0, 0});
}

// A program that ends without closing the sound must not exit under a running mixer.
void CloseAtExit() {
  if (!gOutput.closesAtExit) gOutput.closesAtExit = std::atexit(CloseOutput) == 0;
}

}  // namespace

bool OpenDeviceOutput(const char* driver, int rate) {
  OutputState& output = gOutput;
  CloseOutput();
  // An explicit choice must win over SDL_AUDIODRIVER from the environment; Default follows it.
  if (driver)
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = DeviceCallback;
  SDL_AudioSpec obtained{};
  Begin(Kind::Device, rate);
  output.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (output.device == 0) {
    output.kind = Kind::None;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The block handed over last starts to sound once the one before it has played out.
  output.latencyFrames = obtained.samples;
  SDL_PauseAudioDevice(output.device, 0);
  CloseAtExit();
  return true;
}

bool OpenSilentOutput(int rate) {
  OutputState& output = gOutput;
  CloseOutput();
  Begin(Kind::Silent, rate);
  output.block.assign(2 * kSilentBlock, 0.0f);
  output.stop = false;
  output.thread = std::thread(SilentLoop);
  CloseAtExit();
  return true;
}

void CloseOutput() {
  OutputState& output = gOutput;
  if (output.kind == Kind::Device) {
    SDL_CloseAudioDevice(output.device);
    output.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else if (output.kind == Kind::Silent) {
    {
      std::lock_guard lock(output.mutex);
      output.stop = true;
    }
    output.wake.notify_all();
    output.thread.join();
  }
  output.kind = Kind::None;
}

void ResetOutput() {
  CloseOutput();
  const bool closesAtExit = gOutput.closesAtExit;
  std::destroy_at(&gOutput);
  std::construct_at(&gOutput);
  gOutput.closesAtExit = closesAtExit;
}

int64_t HeardFrame() {
  OutputState& output = gOutput;
  int64_t heard = 0;
  if (output.kind == Kind::Silent) {
    // The clock alone: a mixer that falls behind under load catches up without moving time.
    heard = FramesIn(NanosecondsSince(output.start), output.rate);
  } else if (output.kind == Kind::Device) {
    const DeviceClock clock = output.deviceClock.Load();
    const int64_t since = FramesIn(NanosecondsSince(output.start) - clock.timeNs, output.rate);
    const int64_t start = clock.firstFrame - output.latencyFrames;
    heard = std::clamp<int64_t>(start + since, 0, std::max<int64_t>(start + clock.frames, 0));
  } else {
    return output.lastHeard.load(std::memory_order_relaxed);
  }
  // Both the main thread and the mixer ask; neither may see time run backwards.
  int64_t last = output.lastHeard.load(std::memory_order_relaxed);
  while (heard > last && !output.lastHeard.compare_exchange_weak(last, heard, std::memory_order_relaxed)) {
  }
  return std::max(heard, last);
}

}  // namespace glozmu::sound_detail
