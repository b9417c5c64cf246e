#include "app/frame_clock.h"

#include <cmath>

#include "core/rounding.h"

namespace glozmu {
namespace {

int64_t FrameOf(int64_t ms) { return RoundHalfEven(static_cast<long double>(ms) * 60 / 1000); }

}  // namespace

int32_t FrameClock::Frame(int64_t ms) { return static_cast<int32_t>(FrameOf(ms)); }

int32_t FrameClock::Ms(int32_t frame) {
  return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(frame) * 1000 / 60));
}

int64_t FrameClock::FirstMs(int64_t frame) {
  // A frame begins half a frame before its own time; a tie that rounds down moves the edge by one.
  int64_t ms = static_cast<int64_t>(std::ceil((static_cast<long double>(frame) - 0.5L) * 1000 / 60));
  while (FrameOf(ms - 1) >= frame) --ms;
  while (FrameOf(ms) < frame) ++ms;
  return ms;
}

}  // namespace glozmu
