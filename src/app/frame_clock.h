// Stream milliseconds and timeline frames at 60 per second. Both ways round to nearest with ties to
// even, evaluated in extended precision.
#pragma once

#include <cstdint>

namespace glozmu {

struct FrameClock {
  static int32_t Frame(int64_t ms);
  static int32_t Ms(int32_t frame);
  // The first millisecond that reads as `frame` or later: where the music reaches the frame.
  static int64_t FirstMs(int64_t frame);
};

}  // namespace glozmu
