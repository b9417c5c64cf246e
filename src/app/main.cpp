/*
 * Turns the command line into run options and hands over to the program's main loop, which ends
 * the process rather than returning. The environment is read first and the raw arguments are kept,
 * then the command line is parsed. A bad argument or an absent production is reported before any
 * window or sound is opened.
 */
#include <cstdio>
#include <filesystem>

#include "app/command_line.h"
#include "app/program.h"
#include "cli/command_line.h"
#include "core/numbers.h"
#include "layers2d/cpu_features.h"
#include "storage/data_directory.h"

namespace {

using namespace glozmu;

int RunPlayer(const cli::Arguments& arguments) {
  RunOptions& options = gProgram.options;
  try {
    const CommandLine line = ReadCommandLine(arguments);
    if (!line.error.empty()) return cli::UsageError(arguments, line.error);
    // Only a single argument is a start time; with more, none is used.
    if (line.plain.size() == 1) {
      try {
        options.startSeconds = ParseFloat(line.plain[0]);
      } catch (const ConversionError& error) {
        return cli::UsageError(arguments, error.what());
      }
    } else if (line.plain.size() > 1) {
      cli::Warn(arguments, "more than one start time given; starting at the show's own start");
    }
    options.capture = line.capture || !line.videoTarget.empty();
    options.captureTarget = line.captureTarget;
    if (!line.videoTarget.empty()) options.videoPath = std::filesystem::absolute(line.videoTarget).string();
    // Only a directory is created and made absolute; "-" stands for stdout and has to stay as it
    // is.
    if (line.capture && line.captureTarget != "-") {
      std::error_code error;
      std::filesystem::create_directories(line.captureTarget, error);
      options.captureTarget = std::filesystem::absolute(line.captureTarget).string();
    }
    options.framesGiven = line.framesGiven;
    options.firstFrame = line.firstFrame;
    options.lastFrame = line.lastFrame;
    options.stats = line.stats;
    // Must come before the production check, which looks for its files in this directory.
    if (!line.dataDir.empty()) SetDataDirectory(line.dataDir);
    if (const std::string missing = CheckProductionPresent(); !missing.empty())
      return cli::Fail(arguments, missing);
    DetectCpuFeatures();
    ProgramMain(line);
  } catch (const ConversionError& error) {
    return cli::Fail(arguments, DescribeConversionError(error));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ReadProgramEnvironment();
  gProgram.arguments = {argc, argv};
  return cli::RunProgram(PlayerProgram(RunPlayer), argc, argv);
}
