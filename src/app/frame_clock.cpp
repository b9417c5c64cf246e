#include "app/frame_clock.h"

#include <algorithm>
#include <cmath>

#include "core/rounding.h"

namespace glozmu {
namespace {

// The stretch before the next frame that is polled instead of slept: more than a sleeping thread
// usually takes to wake. A later wake-up (a machine loaded past its cores) starts that one frame
// late by the difference, still on its music frame unless it is most of a frame late.
constexpr int64_t kPollStretchUs = 2000;
constexpr int64_t kFrameUs = 1000000 / 60 + 1;

long double FramesIn(int64_t ms) { return static_cast<long double>(ms) * 60 / 1000; }
int64_t FrameOf(int64_t ms) { return RoundHalfEven(FramesIn(ms)); }

}  // namespace

int32_t FrameClock::Frame(int64_t ms) { return RoundToInt32(FramesIn(ms)); }

int32_t FrameClock::Ms(int32_t frame) { return RoundToInt32(static_cast<long double>(frame) * 1000 / 60); }

int64_t FrameClock::FirstMs(int64_t frame) {
  // A frame begins half a frame before its own time; a tie that rounds down moves the edge by one.
  int64_t ms = static_cast<int64_t>(std::ceil((static_cast<long double>(frame) - 0.5L) * 1000 / 60));
  while (FrameOf(ms - 1) >= frame) --ms;
  while (FrameOf(ms) < frame) ++ms;
  return ms;
}

int64_t SleepBeforeFrameUs(int64_t msToGo) {
  return std::clamp<int64_t>((msToGo - 1) * 1000 - kPollStretchUs, 0, kFrameUs);
}

}  // namespace glozmu
