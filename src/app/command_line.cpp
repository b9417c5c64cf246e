/*
 * Describes the player's options to the shared parser and turns what it parsed into a CommandLine.
 * PlayerProgram supplies the option table, whose checks use the same mode and range parsers that
 * ReadCommandLine later calls for the values. ReadCommandLine then applies the rules between
 * options, which a check of one option cannot see. ParseCommandLine joins both steps.
 */
#include "app/command_line.h"

#include <climits>

namespace glozmu {
namespace {

// Written by hand apart from the option table in PlayerProgram, so a changed option or range has
// to be changed in both places.
constexpr std::string_view kUsage =
    "usage: glozmu [OPTIONS] [START_SECONDS]\n"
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

// Both ends are included, so 5:5 is a single frame. The last frame's own lower bound of 0 has no
// effect, since it must also be at least the first. The upper bound leaves room for later
// arithmetic such as the capture clock's frame + 1. A failure may leave one output already
// written.
bool ParseFrameRange(std::string_view text, int32_t& first, int32_t& last) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  return cli::ParseStrictInteger(text.substr(0, colon), 1, INT32_MAX / 2, first) &&
         cli::ParseStrictInteger(text.substr(colon + 1), 0, INT32_MAX / 2, last) && first <= last;
}

bool IsWindowMode(std::string_view text) {
  DisplayRequest mode;
  return ParseModeText(text, false, mode);
}

bool IsFullscreenMode(std::string_view text) {
  DisplayRequest mode;
  return ParseModeText(text, true, mode);
}

bool IsFrameRange(std::string_view text) {
  int32_t first = 0, last = 0;
  return ParseFrameRange(text, first, last);
}

}  // namespace

// Fills a local mode first, so out stays untouched when any part fails and its given flag cannot
// be set by a half-read text.
bool ParseModeText(std::string_view text, bool withBits, DisplayRequest& out) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const size_t colon = text.find(':', x);
  // The colon must be there exactly when bits are wanted: 800x600 fails as a full screen mode, and
  // 1024x768:32 fails as a window size.
  if (withBits != (colon != std::string_view::npos)) return false;
  // In 1024x768:32 the x is at 4 and the colon at 8, so the height is the 3 characters from 5 on.
  const std::string_view height = text.substr(x + 1, withBits ? colon - x - 1 : std::string_view::npos);
  DisplayRequest mode;
  if (!cli::ParseStrictInteger(text.substr(0, x), 1, 16384, mode.width) ||
      !cli::ParseStrictInteger(height, 1, 16384, mode.height))
    return false;
  // Without bits, the mode keeps the default of 32 from DisplayRequest.
  if (withBits && !cli::ParseStrictInteger(text.substr(colon + 1), 1, 64, mode.bits)) return false;
  mode.given = true;
  out = mode;
  return true;
}

// The single command has an empty name and takes any number of plain arguments, so a wrong number
// of them is no usage error here.
cli::ProgramSpec PlayerProgram(int (*run)(const cli::Arguments&)) {
  return {"glozmu",
          kUsage,
          {{"",
            kUsage,
            0,
            cli::kAnyCount,
            {cli::Text("--window", IsWindowMode, "WIDTHxHEIGHT"),
             cli::Text("--fullscreen", IsFullscreenMode, "WIDTHxHEIGHT:BITS"), cli::Flag("--no-launcher"),
             // In the launcher's order: its index is the stored choice.
             cli::Choice("--sound", {"default", "none", "server", "alsa"}), cli::Integer("--gamma", 0, 3),
             cli::Text("--data", cli::NotEmpty, "a directory"),
             cli::Text("--capture", cli::NotEmpty, "a directory or -"),
             cli::Text("--video", cli::NotEmpty, "a file name such as show.mp4"),
             cli::Text("--frames", IsFrameRange, "FIRST:LAST with 1 <= FIRST <= LAST"), cli::Flag("--stats")},
            run}}};
}

// Options are taken in order, so a later value replaces an earlier one of the same name. The other
// fields stay filled in when a rule is broken, so callers must look at error before using them.
CommandLine ReadCommandLine(const cli::Arguments& arguments) {
  CommandLine line;
  for (const cli::OptionValue& option : arguments.options) {
    const std::string_view name = option.name;
    if (name == "--no-launcher") {
      line.noLauncher = true;
    } else if (name == "--stats") {
      line.stats = true;
    } else if (name == "--window") {
      // The result is not looked at because IsWindowMode is the option's check in the table; a
      // text that failed it would leave window.given false.
      ParseModeText(option.text, false, line.window);
      line.noLauncher = true;
    } else if (name == "--fullscreen") {
      ParseModeText(option.text, true, line.fullscreen);
      line.noLauncher = true;
    } else if (name == "--sound") {
      line.soundDriver = option.number;
    } else if (name == "--gamma") {
      line.gammaChoice = option.number;
    } else if (name == "--data") {
      // Like --sound, --gamma and --stats, this leaves noLauncher alone, so the settings window
      // still comes first.
      line.dataDir = option.text;
    } else if (name == "--capture") {
      line.capture = true;
      line.captureTarget = option.text;
      line.noLauncher = true;
    } else if (name == "--video") {
      line.videoTarget = option.text;
      line.noLauncher = true;
    } else if (name == "--frames") {
      ParseFrameRange(option.text, line.firstFrame, line.lastFrame);
      line.framesGiven = true;
    }
  }
  line.plain = arguments.positional;
  // Only the first broken rule is reported. These tests wait until the loop is done so that the
  // order of the options does not matter: --frames may come before --capture.
  if (line.window.given && line.fullscreen.given) {
    line.error = "--window and --fullscreen exclude each other";
  } else if (line.capture && !line.videoTarget.empty()) {
    line.error = "--capture and --video exclude each other";
  } else if (line.framesGiven && !line.capture && line.videoTarget.empty()) {
    line.error = "--frames only goes with --capture or --video";
  }
  return line;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  // A null handler will do, as the line is only parsed here and its command is not run from this
  // function.
  const cli::ParsedLine parsed = cli::ParseArguments(PlayerProgram(nullptr), argc, argv);
  CommandLine line;
  // Help and version requests pass both tests and return a default CommandLine, which looks the
  // same as the result of a line without arguments.
  if (parsed.request == cli::Request::kRun) line = ReadCommandLine(parsed.arguments);
  if (parsed.request == cli::Request::kUsageError) line.error = parsed.text;
  return line;
}

}  // namespace glozmu
