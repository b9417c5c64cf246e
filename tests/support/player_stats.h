// The player's statistics: the two lines it prints on stderr with --stats when the show ends
// (src/app/frame_stats.cpp), read back; a run of the real player on the silent output that collects
// them; and the sample production's length. Used by the show tests and by the benchmarks that play.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace glozmu::testing {

struct PlayerStats {
  long long drawn = 0, skipped = 0;
  double lateMs = 0, engineMs = 0, waitMs = 0;  // averages per drawn frame
  double medianMs = 0, p99Ms = 0;               // drawing time per frame
  double firstFrameSeconds = 0, driftMs = 0, overSeconds = 0;
  double OnTimeShare() const { return drawn + skipped > 0 ? double(drawn) / double(drawn + skipped) : 0; }
};

// Finds both lines in what the player wrote; false unless both are there, whole.
bool ReadPlayerStats(const std::string& output, PlayerStats& stats);

struct PlayerRun {
  int status = kTimedOut;  // as ChildProcess::Wait gives it
  std::string errors;      // all the player wrote on stderr
  bool hasStats = false;   // both statistics lines were there, read into `stats`
  PlayerStats stats;
  // The show ended by itself and said how it went.
  bool Ended() const { return status == 0 && hasStats; }
};

// Plays the production in `data` without the launcher, on the silent output, with --stats and
// `arguments` (a start time, --window WxH, ...); `environment` (NAME=value ...) goes before the player.
PlayerRun PlayForStats(const std::filesystem::path& data, const std::string& arguments,
                       std::chrono::milliseconds deadline = kChildDeadline,
                       const std::string& environment = "");

// The sample production's end, in seconds of music, from its project (demo/project.json).
double SampleShowEndSeconds();

}  // namespace glozmu::testing
