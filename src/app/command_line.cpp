#include "app/command_line.h"

#include <string_view>

namespace glozmu {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      line.error = "unknown option " + std::string(arg) + " (try --help)";
    } else {
      line.plain.emplace_back(arg);
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: glozmu [OPTIONS] [START_SECONDS]\n"
         "Plays a real-time audiovisual production in sync with its music.\n"
         "\n"
         "  START_SECONDS   start the show this many seconds into the music\n"
         "  --help          show this text and exit\n"
         "  --version       show the version and exit\n";
}

std::string VersionText() { return "glozmu 0.1.0\n"; }

}  // namespace glozmu
