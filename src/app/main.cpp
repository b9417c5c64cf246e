#include <cstdio>
#include <filesystem>

#include "app/command_line.h"
#include "app/program.h"
#include "core/numbers.h"
#include "layers2d/cpu_features.h"
#include "storage/data_directory.h"

int main(int argc, char** argv) {
  using namespace glozmu;
  ReadProgramEnvironment();
  RunOptions& options = gProgram.options;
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
    // Only a single argument is a start time; with more, none is used.
    if (line.plain.size() == 1) {
      options.startSeconds = ParseFloat(line.plain[0]);
    } else if (line.plain.size() > 1) {
      std::fprintf(stderr, "glozmu: more than one start time given; starting at the show's own start\n");
    }
    options.capture = line.capture || !line.videoTarget.empty();
    options.captureTarget = line.captureTarget;
    if (!line.videoTarget.empty()) options.videoPath = std::filesystem::absolute(line.videoTarget).string();
    if (line.capture && line.captureTarget != "-") {
      std::error_code error;
      std::filesystem::create_directories(line.captureTarget, error);
      options.captureTarget = std::filesystem::absolute(line.captureTarget).string();
    }
    options.framesGiven = line.framesGiven;
    options.firstFrame = line.firstFrame;
    options.lastFrame = line.lastFrame;
    options.stats = line.stats;
    if (!line.dataDir.empty()) SetDataDirectory(line.dataDir);
    if (const std::string missing = CheckProductionPresent(); !missing.empty()) {
      std::fprintf(stderr, "glozmu: %s\n", missing.c_str());
      return 1;
    }
    gProgram.arguments = {argc, argv};
    DetectCpuFeatures();
    ProgramMain(line);
  } catch (const ConversionError& error) {
    std::fprintf(stderr, "glozmu: %s\n", DescribeConversionError(error).c_str());
    return 1;
  }
}
