/*
 * Gathers timing figures in a FrameStats and turns them into text. The frame loop raises the plain
 * counters and sums itself and hands the rest to the Record functions: CPU time goes into a
 * histogram of fixed size, music positions are paired with the monotonic clock, and shown frames
 * are appended to a list. The text functions only read these, so they can run at exit, after the
 * last frame.
 */
#include "app/frame_stats.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

namespace glozmu {

namespace {

double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

// This clock stands still while the thread sleeps, so waiting costs show up here only as far as
// the thread polls.
double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

double MonotonicSeconds() { return ClockSeconds(CLOCK_MONOTONIC); }

void RecordFrameWork(FrameStats& stats, double seconds) {
  const double bin = seconds / kWorkBinSeconds;
  // 3.456 ms is bin 345, and 100 ms or more goes into bin 9999. The limits are tested on the
  // double, because converting a value too large for int would be undefined.
  const int index = bin <= 0 ? 0 : bin >= kWorkHistogramBins - 1 ? kWorkHistogramBins - 1 : int(bin);
  ++stats.workHistogram[index];
}

void RecordMusicPosition(FrameStats& stats, int32_t ms) {
  const double now = MonotonicSeconds();
  // The first pair is set once and the last pair on each call, so the difference of the two gives
  // the music time and the clock time over the same span.
  if (stats.firstFrameMs < 0) {
    stats.firstFrameMs = ms;
    stats.firstFrameSeconds = now;
  }
  stats.lastFrameMs = ms;
  stats.lastFrameSeconds = now;
}

void RecordShownFrame(FrameStats& stats, int32_t frame, int64_t framesOn, double wallSeconds) {
  // After a step back or a repeated frame framesOn is below 1, which counts as nothing skipped.
  stats.shownFrames.push_back({frame, framesOn > 1 ? framesOn - 1 : 0, float(wallSeconds * 1000)});
}

double WorkPercentileMs(const FrameStats& stats, double share) {
  int64_t total = 0;
  for (const int32_t count : stats.workHistogram) total += count;
  if (total == 0) return 0;
  // With 200 frames and a share of 0.5 this is 100. The bins are added up until the sum reaches
  // it; if that happens in bin 345, the result is that bin's upper edge, 3.46 ms.
  const double wanted = share * double(total);
  int64_t seen = 0;
  for (int bin = 0; bin < kWorkHistogramBins; ++bin) {
    seen += stats.workHistogram[bin];
    if (double(seen) >= wanted) return (bin + 1) * kWorkBinSeconds * 1000;
  }
  return kWorkHistogramBins * kWorkBinSeconds * 1000;
}

std::string FrameStatsLine(const FrameStats& stats) {
  // With no frame drawn the sums are 0, and dividing by 1 prints zeros instead of dividing by
  // zero.
  const double frames = stats.drawn > 0 ? double(stats.drawn) : 1.0;
  // Stays false when no music position was recorded, as in debug mode or capture; the start time
  // and the drift then print as 0.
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

std::string StretchStatsLines(const FrameStats& stats, std::span<const int16_t> cuts) {
  constexpr int64_t kSecond = 60;
  // Sorted for the binary search below, and without duplicates, so that a repeated marker does not
  // make an empty stretch and shift the later keys.
  std::vector<int64_t> starts(cuts.begin(), cuts.end());
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  // A stretch's key and the last frame that belongs to it.
  const auto stretchOf = [&](int64_t frame, int64_t& last) -> int64_t {
    if (starts.empty()) {
      // Rounds down for negative frames too: -1 gives key -1, where plain division would put it in
      // second 0 with frames 0 to 59.
      const int64_t key = frame >= 0 ? frame / kSecond : (frame - kSecond + 1) / kSecond;
      last = (key + 1) * kSecond - 1;
      return key;
    }
    // Finds the first cut beyond the frame. With cuts 480 and 960, frame 479 has key 0, frame 480
    // has key 1 and last 959, and frame 960 has key 2 with no end.
    const auto next = std::upper_bound(starts.begin(), starts.end(), frame);
    last = next == starts.end() ? std::numeric_limits<int64_t>::max() : *next - 1;
    return next - starts.begin();
  };
  struct Stretch {
    // Reversed extremes, so that the first call of Saw sets both ends.
    int64_t first = std::numeric_limits<int64_t>::max(), last = std::numeric_limits<int64_t>::min();
    int64_t drawn = 0, skipped = 0;
    float slowestMs = 0;
    void Saw(int64_t from, int64_t to) {
      first = std::min(first, from);
      last = std::max(last, to);
    }
  };
  // Ordered by key, so the lines come out in show order even if the playhead went back.
  std::map<int64_t, Stretch> stretches;
  for (const FrameStats::ShownFrame& shown : stats.shownFrames) {
    int64_t end = 0;
    Stretch& own = stretches[stretchOf(shown.frame, end)];
    own.Saw(shown.frame, shown.frame);
    ++own.drawn;
    own.slowestMs = std::max(own.slowestMs, shown.wallMs);
    // The frames passed over belong to the stretches they fall in, which may be earlier ones.
    for (int64_t frame = int64_t(shown.frame) - shown.skippedBefore; frame < shown.frame;) {
      Stretch& stretch = stretches[stretchOf(frame, end)];
      // Takes a whole run of skipped frames at once, up to the stretch's end but short of the
      // shown frame. With a cut at 480, frame 482 shown after 477 gives 478-479 to the earlier
      // stretch and 480-481 to its own.
      const int64_t to = std::min<int64_t>(end, int64_t(shown.frame) - 1);
      stretch.Saw(frame, to);
      stretch.skipped += to - frame + 1;
      frame = to + 1;
    }
  }
  std::string lines;
  for (const auto& [key, s] : stretches) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "glozmu: frames %lld-%lld (%.3f-%.3f s): %lld drawn, %lld skipped, slowest %.3f ms\n",
                  static_cast<long long>(s.first), static_cast<long long>(s.last), double(s.first) / kSecond,
                  double(s.last) / kSecond, static_cast<long long>(s.drawn),
                  static_cast<long long>(s.skipped), double(s.slowestMs));
    lines += line;
  }
  return lines;
}

}  // namespace glozmu
