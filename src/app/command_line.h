// The player's command line, spoken through the one command line (cli/command_line.h): long options
// and plain arguments, of which a single one is the start time in seconds. Here lives what the
// options mean to the player and the rules between them; parsing, help, version and usage errors
// are the shared ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace glozmu {

struct DisplayRequest {
  bool given = false;
  int width = 0;
  int height = 0;
  int bits = 32;
};

struct CommandLine {
  bool noLauncher = false;    // --no-launcher, or implied by --window, --fullscreen, --capture
  DisplayRequest window;      // --window WxH
  DisplayRequest fullscreen;  // --fullscreen WxH:BITS
  int soundDriver = -1;       // --sound default|none|server|alsa as the launcher's index 0..3
  int gammaChoice = -1;       // --gamma 0..3 as the launcher's index
  std::string dataDir;        // --data DIR
  bool capture = false;       // --capture DIR|-
  std::string captureTarget;  // a directory for PNG files, or "-" for raw RGB on stdout
  std::string videoTarget;    // --video FILE: the captured frames and the soundtrack as a video
  bool framesGiven = false;   // --frames A:B
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  bool stats = false;              // --stats
  std::vector<std::string> plain;  // arguments that are not options
  std::string error;               // a usage error: the line cannot be used
};

// The player as a program of the one command line: its usage and options. `run` gets the
// arguments of a line that parsed.
cli::ProgramSpec PlayerProgram(int (*run)(const cli::Arguments&));

// What the parsed arguments mean to the player; `error` names a rule between options they break.
CommandLine ReadCommandLine(const cli::Arguments& arguments);

// Both steps at once, printing nothing; a usage error of either lands in `error`. Help and
// version are no usage errors: they leave it empty.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// "WxH" and "WxH:BITS" with positive sizes; false when the text is not one.
bool ParseModeText(std::string_view text, bool withBits, DisplayRequest& out);

}  // namespace glozmu
