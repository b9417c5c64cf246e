// Frame statistics for --stats: frames drawn and skipped, how far into its frame the music was
// when drawing began, and the main thread's CPU time per frame, split into drawing and waiting.
#pragma once

#include <cstdint>
#include <string>

namespace glozmu {

struct FrameStats {
  int64_t drawn = 0;
  int64_t skipped = 0;
  int64_t lateMs = 0;      // sum over drawn frames: music ms when drawing began - the frame's first ms
  double workSeconds = 0;  // thread CPU time from the clock read to the swap
  double waitSeconds = 0;  // thread CPU time spent waiting on the clock
};

// CPU time of the calling thread.
double ThreadCpuSeconds();

// "glozmu: 1800 frames drawn, 2 skipped; ..." with a newline.
std::string FrameStatsLine(const FrameStats& stats);

}  // namespace glozmu
