// Plays a production through the real player on the silent output with --stats and reads back the
// two statistics lines it prints at the end of the show.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace glozmu::bench {

struct PlayerStats {
  long long drawn = 0, skipped = 0;
  double lateMs = 0, engineMs = 0, waitMs = 0;  // averages per drawn frame
  double medianMs = 0, p99Ms = 0;               // drawing time per frame
  double firstFrameSeconds = 0, driftMs = 0, overSeconds = 0;
  double OnTimeShare() const { return drawn + skipped > 0 ? double(drawn) / double(drawn + skipped) : 0; }
};

// `environment` goes before the player's command (VARIABLE=value ...); false when the player printed
// no statistics.
inline bool PlayForStats(const std::filesystem::path& data, int width, int height,
                         const std::string& environment, PlayerStats& out) {
  const std::string command =
      "GLOZMU_MESSAGES=stderr:no " + environment + " " GLOZMU_BINARY_DIR "/glozmu --no-launcher --data '" +
      data.string() + "' --window " + std::to_string(width) + "x" + std::to_string(height) +
      " --sound none --stats 2>&1 >/dev/null | grep -E 'frames drawn|engine time median'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char first[512] = {}, second[512] = {};
  const bool read = std::fgets(first, sizeof first, pipe) && std::fgets(second, sizeof second, pipe);
  pclose(pipe);
  return read &&
         std::sscanf(first,
                     "glozmu: %lld frames drawn, %lld skipped, %lf ms after their music frame began; engine "
                     "time %lf ms per frame, %lf ms",
                     &out.drawn, &out.skipped, &out.lateMs, &out.engineMs, &out.waitMs) == 5 &&
         std::sscanf(
             second,
             "glozmu: engine time median %lf ms, 99th percentile %lf ms; first show frame %lf s after "
             "start; music clock %lf ms against the monotonic clock over %lf s",
             &out.medianMs, &out.p99Ms, &out.firstFrameSeconds, &out.driftMs, &out.overSeconds) == 5;
}

}  // namespace glozmu::bench
