#include "app/command_line.h"

#include <string_view>

#include "core/numbers.h"
#include "core/version.h"

namespace glozmu {
namespace {

bool ParseBoundedInteger(std::string_view text, int32_t low, int32_t high, int32_t& out) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  return TryParseInteger(text, out) && out >= low && out <= high;
}

bool ParseFrameRange(std::string_view text, int32_t& first, int32_t& last) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  return ParseBoundedInteger(text.substr(0, colon), 1, INT32_MAX / 2, first) &&
         ParseBoundedInteger(text.substr(colon + 1), 0, INT32_MAX / 2, last) && first <= last;
}

int SoundDriverIndex(std::string_view name) {
  if (name == "default") return 0;
  if (name == "none") return 1;
  if (name == "server") return 2;
  if (name == "alsa") return 3;
  return -1;
}

}  // namespace

bool ParseModeText(const std::string& text, bool withBits, DisplayRequest& out) {
  const std::string_view view = text;
  const size_t x = view.find('x');
  if (x == std::string_view::npos) return false;
  const size_t colon = view.find(':', x);
  if (withBits != (colon != std::string_view::npos)) return false;
  const std::string_view height = view.substr(x + 1, withBits ? colon - x - 1 : std::string_view::npos);
  DisplayRequest mode;
  if (!ParseBoundedInteger(view.substr(0, x), 1, 16384, mode.width) ||
      !ParseBoundedInteger(height, 1, 16384, mode.height))
    return false;
  if (withBits && !ParseBoundedInteger(view.substr(colon + 1), 1, 64, mode.bits)) return false;
  mode.given = true;
  out = mode;
  return true;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  auto fail = [&line](const std::string& message) {
    if (line.error.empty()) line.error = message;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() <= 2 || arg.substr(0, 2) != "--") {
      if (arg == "-h") {
        line.help = true;
      } else {
        line.plain.emplace_back(arg);
      }
      continue;
    }
    // Options take their value either as the next argument or after '='.
    std::string value;
    bool hasValue = false;
    if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        fail(std::string(arg) + " needs a value (try --help)");
        return false;
      }
      value = argv[++i];
      return true;
    };
    if (arg == "--help") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--no-launcher") {
      line.noLauncher = true;
    } else if (arg == "--stats") {
      line.stats = true;
    } else if (arg == "--window") {
      if (takeValue() && !ParseModeText(value, false, line.window))
        fail("--window wants WIDTHxHEIGHT, not \"" + value + "\"");
      line.noLauncher = true;
    } else if (arg == "--fullscreen") {
      if (takeValue() && !ParseModeText(value, true, line.fullscreen))
        fail("--fullscreen wants WIDTHxHEIGHT:BITS, not \"" + value + "\"");
      line.noLauncher = true;
    } else if (arg == "--sound") {
      if (takeValue() && (line.soundDriver = SoundDriverIndex(value)) < 0)
        fail("--sound wants default, none, server or alsa, not \"" + value + "\"");
    } else if (arg == "--gamma") {
      int32_t choice = 0;
      if (takeValue() && !ParseBoundedInteger(value, 0, 3, choice))
        fail("--gamma wants 0, 1, 2 or 3, not \"" + value + "\"");
      line.gammaChoice = choice;
    } else if (arg == "--data") {
      if (takeValue() && value.empty()) fail("--data wants a directory");
      line.dataDir = value;
    } else if (arg == "--capture") {
      if (takeValue() && value.empty()) fail("--capture wants a directory or -");
      line.capture = true;
      line.captureTarget = value;
      line.noLauncher = true;
    } else if (arg == "--video") {
      if (takeValue() && value.empty()) fail("--video wants a file name such as show.mp4");
      line.videoTarget = value;
      line.noLauncher = true;
    } else if (arg == "--frames") {
      if (takeValue() && !ParseFrameRange(value, line.firstFrame, line.lastFrame))
        fail("--frames wants FIRST:LAST with 1 <= FIRST <= LAST, not \"" + value + "\"");
      line.framesGiven = true;
    } else {
      fail("unknown option " + std::string(arg) + " (try --help)");
    }
  }
  if (line.window.given && line.fullscreen.given) fail("--window and --fullscreen exclude each other");
  if (line.capture && !line.videoTarget.empty()) fail("--capture and --video exclude each other");
  if (line.framesGiven && !line.capture && line.videoTarget.empty())
    fail("--frames only goes with --capture or --video");
  return line;
}

std::string UsageText() {
  return "Usage: glozmu [OPTIONS] [START_SECONDS]\n"
         "Plays a real-time audiovisual production in sync with its music.\n"
         "Without options the settings window comes first.\n"
         "\n"
         "  START_SECONDS          start the show this many seconds into the music (one argument\n"
         "                         only; a time at or past the end starts at the beginning)\n"
         "  --window WxH           skip the settings window, play in a window of this size\n"
         "  --fullscreen WxH:BITS  skip the settings window, play full screen in this mode\n"
         "  --no-launcher          skip the settings window (an 800x600 window unless told\n"
         "                         otherwise; texture choices as the window preselects them)\n"
         "  --sound OUTPUT         default, none (silent, still timed), server (desktop sound\n"
         "                         server) or alsa\n"
         "  --gamma N              0 leaves the screen alone, 1 darker, 2 brighter, 3 super bright\n"
         "  --data DIR             where the production is (velkarin.dat, music)\n"
         "  --capture DIR|-        draw every frame once, off the music clock and without sound:\n"
         "                         DIR/000123.png per frame, or raw RGB frames on stdout for ffmpeg\n"
         "                         (-f rawvideo -pixel_format rgb24 -video_size WxH -framerate 60)\n"
         "  --video FILE           draw every frame once like --capture and write them with the\n"
         "                         soundtrack as a video (format from the name: .mp4, .mkv)\n"
         "  --frames A:B           with --capture or --video: only frames A to B (the show starts\n"
         "                         at frame 1)\n"
         "  --stats                at the end, print frame statistics on stderr\n"
         "  --help                 show this text and exit\n"
         "  --version              show the version and exit\n"
         "\n"
         "Keys: Escape ends the show, d toggles the statistics overlay.\n"
         "Set GLOZMU_MESSAGES=stderr:yes or stderr:no to answer message boxes on stderr.\n";
}

std::string VersionText() { return std::string("glozmu ") + kProjectVersion + "\n"; }

}  // namespace glozmu
