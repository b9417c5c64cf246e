/*
 * Runs ffprobe through a pipe, collects its whole output and splits the key=value lines into a
 * map.
 */
#include "support/video_probe.h"

#include <cstdio>
#include <sstream>

namespace glozmu::testing {

std::map<std::string, std::string> ProbeStream(const std::filesystem::path& video, const char* stream) {
  const std::string command = "ffprobe -v error -count_frames -select_streams " + std::string(stream) +
                              " -show_entries stream=codec_name,duration,nb_read_frames,start_time -of "
                              "default=noprint_wrappers=1 '" +
                              video.string() + "'";
  std::map<std::string, std::string> values;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return values;
  std::string text;
  char buffer[256];
  // Reads until end of file before pclose, so ffprobe can write everything and finish with its own
  // status.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // A failing ffprobe, or a shell that cannot find it, yields an empty map even if some text
  // arrived.
  if (pclose(pipe) != 0) return {};
  std::istringstream lines(text);
  // Splits at the first equals sign, so "start_time=0.000000" becomes start_time and 0.000000;
  // lines without one are skipped.
  for (std::string line; std::getline(lines, line);)
    if (const size_t equals = line.find('='); equals != std::string::npos)
      values[line.substr(0, equals)] = line.substr(equals + 1);
  return values;
}

}  // namespace glozmu::testing
