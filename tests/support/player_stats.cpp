/*
 * Runs the built player through a shell with its stderr sent to a scratch file, finds the two
 * statistics lines there by a marker phrase and parses them with sscanf. The exit status and the
 * raw text are kept beside the numbers, so a failed run can still be examined. The sample show's
 * length is read separately, from JSON.
 */
#include "support/player_stats.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace glozmu::testing {
namespace {

// The line of `output` that holds `marker`, or an empty string.
std::string LineWith(const std::string& output, const char* marker) {
  const size_t at = output.find(marker);
  if (at == std::string::npos) return "";
  // On the first line begin is npos, and unsigned wrap-around turns end - begin - 1 into end: with
  // end at 40 the length is 40, counted from 0.
  const size_t begin = output.rfind('\n', at), end = output.find('\n', at);
  return output.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - begin - 1);
}

}  // namespace

bool ReadPlayerStats(const std::string& output, PlayerStats& stats) {
  const std::string first = LineWith(output, " frames drawn, "),
                    second = LineWith(output, "engine time median");
  // A missing line arrives empty and cannot give 5 conversions. On false, stats may be partly
  // filled, since sscanf stores values as it goes.
  return std::sscanf(first.c_str(),
                     "glozmu: %lld frames drawn, %lld skipped, %lf ms after their music frame began; engine "
                     "time %lf ms per frame, %lf ms",
                     &stats.drawn, &stats.skipped, &stats.lateMs, &stats.engineMs, &stats.waitMs) == 5 &&
         std::sscanf(
             second.c_str(),
             "glozmu: engine time median %lf ms, 99th percentile %lf ms; first show frame %lf s after "
             "start; music clock %lf ms against the monotonic clock over %lf s",
             &stats.medianMs, &stats.p99Ms, &stats.firstFrameSeconds, &stats.driftMs,
             &stats.overSeconds) == 5;
}

PlayerRun PlayForStats(const std::filesystem::path& data, const std::string& arguments,
                       std::chrono::milliseconds deadline, const std::string& environment) {
  const TempDir dir;
  const std::filesystem::path errors = dir.path() / "stderr.txt";
  PlayerRun run;
  // environment follows GLOZMU_MESSAGES, so a caller's own setting of it wins; arguments stays
  // unquoted so that the shell splits it into words.
  run.status = RunWithDeadline("GLOZMU_MESSAGES=stderr:no " + environment + " " + BuiltProgram("glozmu") +
                                   " --no-launcher --sound none --stats --data '" + data.string() + "' " +
                                   arguments + " > /dev/null 2> '" + errors.string() + "'",
                               deadline);
  // Must happen before the return, when dir deletes the file.
  run.errors = ReadFileBytes(errors);
  run.hasStats = ReadPlayerStats(run.errors, run.stats);
  return run;
}

double SampleShowEndSeconds() {
  std::ifstream project(GLOZMU_SOURCE_DIR "/demo/project.json");
  return nlohmann::json::parse(project).at("end").get<double>();
}

}  // namespace glozmu::testing
