#include "app/frame_stats.h"

#include <time.h>

#include <cstdio>

namespace glozmu {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string FrameStatsLine(const FrameStats& stats) {
  const double frames = stats.drawn > 0 ? double(stats.drawn) : 1.0;
  char line[256];
  std::snprintf(line, sizeof line,
                "glozmu: %lld frames drawn, %lld skipped, %.3f ms after their music frame began; engine "
                "time %.3f ms per frame, %.3f ms waiting on the clock\n",
                static_cast<long long>(stats.drawn), static_cast<long long>(stats.skipped),
                double(stats.lateMs) / frames, stats.workSeconds * 1000 / frames,
                stats.waitSeconds * 1000 / frames);
  return line;
}

}  // namespace glozmu
