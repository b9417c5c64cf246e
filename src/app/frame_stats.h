// Frame statistics for --stats: frames drawn and skipped, how far into its frame the music was
// when drawing began, the main thread's CPU time per frame (split into drawing and waiting, with
// the median and 99th percentile of the drawing), the time from start to the first show frame, and
// how far the music clock drifted from the monotonic clock over the show; and per stretch of the
// show between the project's markers (per second without markers), the frames drawn and skipped and
// the slowest drawn frame's wall time, so that what costs frames can be found at a given size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
  struct ShownFrame {
    int32_t frame = 0;
    int64_t skippedBefore = 0;  // frames passed over just before this one
    float wallMs = 0;           // from the clock read to the swap's return
  };
  std::vector<ShownFrame> shownFrames;  // in drawing order
};

// CPU time of the calling thread.
double ThreadCpuSeconds();
// The monotonic clock in seconds.
double MonotonicSeconds();

// One drawn frame's drawing time.
void RecordFrameWork(FrameStats& stats, double seconds);
// The music position a show frame's clock read returned, paired with the monotonic clock.
void RecordMusicPosition(FrameStats& stats, int32_t ms);
// One drawn show frame, `framesOn` after the one drawn before it, that took `wallSeconds`.
void RecordShownFrame(FrameStats& stats, int32_t frame, int64_t framesOn, double wallSeconds);
// The drawing time below which `share` (0..1] of the drawn frames lie, in ms, to the bin's upper
// edge; 0 with no frame drawn.
double WorkPercentileMs(const FrameStats& stats, double share);

// "glozmu: 1800 frames drawn, 2 skipped; ..." and a second line with the percentiles, the start
// time and the drift, each ending in a newline.
std::string FrameStatsLine(const FrameStats& stats);
// One line per stretch that saw a frame: "glozmu: frames 480-959 (8.000-15.983 s): 478 drawn,
// 2 skipped, slowest 12.345 ms". Stretches begin at each cut (frame numbers, any order); without
// cuts each second is one.
std::string StretchStatsLines(const FrameStats& stats, std::span<const int16_t> cuts);

}  // namespace glozmu
