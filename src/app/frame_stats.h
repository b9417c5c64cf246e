// Frame statistics for --stats: frames drawn and skipped, how far into its frame the music was
// when drawing began, the main thread's CPU time per frame (split into drawing and waiting, with
// the median and 99th percentile of the drawing), the time from start to the first show frame, and
// how far the music clock drifted from the monotonic clock over the show.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace glozmu {

// Drawing times per frame in 10 µs bins up to 100 ms; slower frames count in the last bin.
constexpr int kWorkHistogramBins = 10000;
constexpr double kWorkBinSeconds = 10e-6;

struct FrameStats {
  int64_t drawn = 0;
  int64_t skipped = 0;
  int64_t lateMs = 0;      // sum over drawn frames: music ms when drawing began - the frame's first ms
  double workSeconds = 0;  // thread CPU time from the clock read to the swap
  double waitSeconds = 0;  // thread CPU time spent waiting on the clock
  std::array<int32_t, kWorkHistogramBins> workHistogram{};
  double startSeconds = 0;       // monotonic clock when the program started
  double firstFrameSeconds = 0;  // monotonic clock when the first show frame's clock read returned
  int32_t firstFrameMs = -1;     // the music position then; -1 before the first show frame
  double lastFrameSeconds = 0;   // the same for the latest show frame
  int32_t lastFrameMs = 0;
};

// CPU time of the calling thread.
double ThreadCpuSeconds();
// The monotonic clock in seconds.
double MonotonicSeconds();

// One drawn frame's drawing time.
void RecordFrameWork(FrameStats& stats, double seconds);
// The music position a show frame's clock read returned, paired with the monotonic clock.
void RecordMusicPosition(FrameStats& stats, int32_t ms);
// The drawing time below which `share` (0..1] of the drawn frames lie, in ms, to the bin's upper
// edge; 0 with no frame drawn.
double WorkPercentileMs(const FrameStats& stats, double share);

// "glozmu: 1800 frames drawn, 2 skipped; ..." and a second line with the percentiles, the start
// time and the drift, each ending in a newline.
std::string FrameStatsLine(const FrameStats& stats);

}  // namespace glozmu
