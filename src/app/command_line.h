// The player's command line: long options, and one plain argument, the start time in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

struct DisplayRequest {
  bool given = false;
  int width = 0;
  int height = 0;
  int bits = 32;
};

struct CommandLine {
  bool help = false;
  bool version = false;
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
  std::string error;               // set when the line cannot be used
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();
std::string VersionText();

// "WxH" and "WxH:BITS" with positive sizes; false when the text is not one.
bool ParseModeText(const std::string& text, bool withBits, DisplayRequest& out);

}  // namespace glozmu
