// Stream milliseconds and timeline frames at 60 per second. Both ways round to nearest with ties to
// even, evaluated in extended precision. Between frames the show sleeps until shortly before the
// next one and polls the rest of the way.
#pragma once

#include <cstdint>

namespace glozmu {

struct FrameClock {
  static int32_t Frame(int64_t ms);
  static int32_t Ms(int32_t frame);
  // The first millisecond that reads as `frame` or later: where the music reaches the frame.
  static int64_t FirstMs(int64_t frame);
};

// How long to sleep before polling when the music is `msToGo` whole milliseconds short of the next
// frame: the position is truncated, so the frame may come a millisecond sooner, and a sleeping
// thread wakes a little late; both are left to the poll. Never longer than one frame.
int64_t SleepBeforeFrameUs(int64_t msToGo);

}  // namespace glozmu
