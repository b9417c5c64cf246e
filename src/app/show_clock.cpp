#include "app/show_clock.h"

#include <chrono>
#include <thread>

#include "app/capture.h"
#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/live_link.h"
#include "app/program.h"
#include "app/show_music.h"
#include "core/exit_actions.h"

namespace glozmu {
namespace {

using Clock = std::chrono::steady_clock;

// Waits on the stream give up after this long with the sync message instead of hanging.
constexpr auto kClockTimeout = std::chrono::seconds(5);
[[noreturn]] void FailSync() { FailSound("Couldn't get time synced with Muzik!", false); }

}  // namespace

int32_t WaitForNextFrame() {
  FrameLoopState& loop = gFrameLoop;
  const ShowMusicState& music = gShowMusic;
  const auto deadline = Clock::now() + kClockTimeout;
  for (;;) {
    loop.previousFrame = loop.currentFrame;
    int32_t ms = static_cast<int32_t>(StreamPositionMs(music.stream));
    if (gProgram.debugMode) ms = ExchangeLiveLinkPlayhead(loop.project, ms);
    loop.currentFrame = FrameClock::Frame(ms);
    if (loop.currentFrame > loop.project.endFrame) {
      if (!gProgram.debugMode) EndProgram(0);
      loop.fpsStartMs = FrameClock::Ms(loop.project.startFrame);
      SeekStreamMs(music.stream, loop.fpsStartMs);
      loop.framesDrawn = 0;
      loop.fpsFrames = 0;
      loop.currentFrame = loop.previousFrame = loop.project.startFrame;
      return loop.fpsStartMs;
    }
    if (gProgram.debugMode) return ms;
    const bool timedOut = Clock::now() > deadline;
    if (loop.currentFrame <= 0) {
      // Right after the start the stream may still read below 9 ms: frame 0 then means "not yet
      // at frame 1", not a lost clock.
      if (loop.currentFrame < 0 || !ChannelIsPlaying(music.channel) || timedOut) {
        if (ChannelIsPlaying(music.channel)) FailSync();
        EndProgram(0);
      }
      loop.currentFrame = loop.previousFrame;
    } else if (loop.previousFrame < loop.currentFrame) {
      return ms;
    }
    if (timedOut) FailSync();
    if (gProgram.options.capture) {
      AdvanceCaptureClock(loop.previousFrame);
    } else {
      const int64_t sleepUs = SleepBeforeFrameUs(FrameClock::FirstMs(int64_t(loop.previousFrame) + 1) - ms);
      if (sleepUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
    }
    CheckTerminationRequest();
  }
}

void SyncStreamTo(int32_t ms) {
  const ShowMusicState& music = gShowMusic;
  if (gProgram.options.capture) {
    // Nothing plays on the capture clock: the seek alone sets the time.
    SeekStreamMs(music.stream, ms);
    return;
  }
  const auto deadline = Clock::now() + kClockTimeout;
  while (!ChannelIsPlaying(music.channel)) {
    if (Clock::now() > deadline) FailSync();
    CheckTerminationRequest();
  }
  SeekStreamMs(music.stream, ms);
  while (!ChannelIsPlaying(music.channel) || StreamPositionMs(music.stream) <= 0) {
    if (Clock::now() > deadline) FailSync();
    CheckTerminationRequest();
  }
}

}  // namespace glozmu
