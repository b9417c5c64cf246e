// The player's command line: long options of our own, and the one plain argument the show has
// always taken (a start time in seconds).
#pragma once

#include <string>
#include <vector>

namespace glozmu {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::vector<std::string> plain;  // arguments that are not options
  std::string error;               // set when the line cannot be used
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();
std::string VersionText();

}  // namespace glozmu
