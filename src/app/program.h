// The program's entry, its run-wide flags and the keyboard: start-up in its fixed order, then
// GLUT's main loop until EndProgram.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace glozmu {

// Run-wide flags.
inline bool debugMode = false;       // the editor's small looping window (live link)
inline bool letterbox = false;       // draw into the middle 60 % of the window height
inline bool overlayVisible = false;  // statistics overlay, toggled with `d`
inline int32_t barClearFrames = 0;   // frames on which the letterbox bars are still to be cleared
inline GLuint loadingTextures[1] = {0};
inline std::string statusText;  // at most 255 characters

// What the command line asks for beyond the launcher.
struct RunOptions {
  std::optional<double> startSeconds;  // the one plain argument
  bool capture = false;
  std::string captureTarget;  // absolute directory, or "-" for stdout
  bool framesGiven = false;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  bool stats = false;
};
inline RunOptions runOptions;

// Starts the program; never returns.
[[noreturn]] void ProgramMain(const CommandLine& line);

// Module defaults, in their order, before anything else runs.
void ApplyModuleDefaults();

// Escape ends the program, `d` toggles the overlay; every other key is ignored.
void KeyboardHandler(unsigned char key, int x, int y);

// OpenGL state and GLUT callbacks of start-up (shading, depth, hints, culling, reshape, idle).
void ApplyRenderState();

// Client arrays, texturing, fog, clearing defaults.
void ApplyGlDefaults();

// The data directory must hold the archive or the project file; otherwise one line saying what is
// missing. Empty when the production is there.
std::string CheckProductionPresent();

}  // namespace glozmu
