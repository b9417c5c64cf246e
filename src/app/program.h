// The program's entry and its run-wide state: start-up in its fixed order, then GLUT's main loop
// until EndProgram.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "ui/message_box.h"

namespace glozmu {

// What the command line asks for beyond the launcher.
struct RunOptions {
  std::optional<long double> startSeconds;  // the one plain argument, as parsed
  bool capture = false;       // every frame drawn once off the capture clock (--capture, --video)
  std::string captureTarget;  // absolute directory, or "-" for stdout
  std::string videoPath;      // --video: the frames go into this file instead
  bool framesGiven = false;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  bool stats = false;
};

// What the player takes from its environment, read once when it starts; the modules are handed
// their values from here and read no variables of their own.
struct ProgramEnvironment {
  MessageMode messages = MessageMode::kWindow;  // GLOZMU_MESSAGES, and whether DISPLAY is set
  std::string hiddenExtensions;                 // GLOZMU_HIDE_EXTENSIONS: extensions treated as missing
};

// The program's command line, for glutInit.
struct ProgramArguments {
  int argc = 0;
  char** argv = nullptr;
};

struct ProgramState {
  bool debugMode = false;  // the editor's small looping window (live link)
  bool letterbox = false;  // draw into the middle 60 % of the window height
  RunOptions options;
  ProgramEnvironment environment;
  ProgramArguments arguments;
};
extern ProgramState gProgram;
void ResetProgram();

// Reads the environment into gProgram.environment and hands the message boxes their mode: the
// first thing the player does.
void ReadProgramEnvironment();

// Starts the program; never returns.
[[noreturn]] void ProgramMain(const CommandLine& line);

// Module defaults, in their order, before anything else runs. The command line's options and
// arguments stay as main set them.
void ApplyModuleDefaults();

// OpenGL state and GLUT callbacks of start-up (shading, depth, hints, culling, reshape, idle).
void ApplyRenderState();

// Client arrays, texturing, fog, clearing defaults.
void ApplyGlDefaults();

// The data directory must hold the archive or the project file; otherwise one line saying what is
// missing. Empty when the production is there.
std::string CheckProductionPresent();

}  // namespace glozmu
