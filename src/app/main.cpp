#include <cstdio>

#include "app/command_line.h"
#include "platform/numbers.h"

int main(int argc, char** argv) {
  using namespace glozmu;
  try {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.error.empty()) {
      std::fprintf(stderr, "glozmu: %s\n", line.error.c_str());
      return 2;
    }
    if (line.help) {
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    }
    if (line.version) {
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    }
    if (line.plain.size() > 1) {
      std::fprintf(stderr, "glozmu: at most one start time may be given (try --help)\n");
      return 2;
    }
    if (!line.plain.empty()) ParseFloat(line.plain[0]);
    std::fprintf(stderr,
                 "glozmu: this build has no player yet: the sound system, display and timeline are "
                 "still to come. The tools and tests are in place (see README.md).\n");
    return 1;
  } catch (const ConversionError& error) {
    std::fprintf(stderr, "glozmu: %s\n", DescribeConversionError(error).c_str());
    return 1;
  }
}
