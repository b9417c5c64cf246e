#include "app/frame_stats.h"

#include <time.h>

#include <cstdio>

namespace glozmu {

namespace {

double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

double MonotonicSeconds() { return ClockSeconds(CLOCK_MONOTONIC); }

void RecordFrameWork(FrameStats& stats, double seconds) {
  const double bin = seconds / kWorkBinSeconds;
  const int index = bin <= 0 ? 0 : bin >= kWorkHistogramBins - 1 ? kWorkHistogramBins - 1 : int(bin);
  ++stats.workHistogram[index];
}

void RecordMusicPosition(FrameStats& stats, int32_t ms) {
  const double now = MonotonicSeconds();
  if (stats.firstFrameMs < 0) {
    stats.firstFrameMs = ms;
    stats.firstFrameSeconds = now;
  }
  stats.lastFrameMs = ms;
  stats.lastFrameSeconds = now;
}

double WorkPercentileMs(const FrameStats& stats, double share) {
  int64_t total = 0;
  for (const int32_t count : stats.workHistogram) total += count;
  if (total == 0) return 0;
  const double wanted = share * double(total);
  int64_t seen = 0;
  for (int bin = 0; bin < kWorkHistogramBins; ++bin) {
    seen += stats.workHistogram[bin];
    if (double(seen) >= wanted) return (bin + 1) * kWorkBinSeconds * 1000;
  }
  return kWorkHistogramBins * kWorkBinSeconds * 1000;
}

std::string FrameStatsLine(const FrameStats& stats) {
  const double frames = stats.drawn > 0 ? double(stats.drawn) : 1.0;
  const bool shown = stats.firstFrameMs >= 0;
  const double musicSeconds = shown ? (stats.lastFrameMs - stats.firstFrameMs) / 1000.0 : 0;
  const double clockSeconds = shown ? stats.lastFrameSeconds - stats.firstFrameSeconds : 0;
  char line[512];
  std::snprintf(line, sizeof line,
                "glozmu: %lld frames drawn, %lld skipped, %.3f ms after their music frame began; engine "
                "time %.3f ms per frame, %.3f ms waiting on the clock\n"
                "glozmu: engine time median %.3f ms, 99th percentile %.3f ms; first show frame %.3f s "
                "after start; music clock %+.1f ms against the monotonic clock over %.1f s\n",
                static_cast<long long>(stats.drawn), static_cast<long long>(stats.skipped),
                double(stats.lateMs) / frames, stats.workSeconds * 1000 / frames,
                stats.waitSeconds * 1000 / frames, WorkPercentileMs(stats, 0.5),
                WorkPercentileMs(stats, 0.99), shown ? stats.firstFrameSeconds - stats.startSeconds : 0.0,
                (musicSeconds - clockSeconds) * 1000, clockSeconds);
  return line;
}

}  // namespace glozmu
