// The OpenGL display: the GLUT window or game mode, opened once the settings are known, with the
// capability check and the screen saver switched off, each given back through an exit action.
#pragma once

#include <string>

namespace glozmu {

// Display flags of start-up: a stencil buffer on top of double buffering and depth.
constexpr unsigned kDisplayFlagsStencil = 32;

// Opens the GLUT window ("glOZMU") or game mode, runs the capability check and switches the
// screen saver off for the run. A game mode that cannot start ends the program with its message.
void OpenDisplay(int width, int height, int bits, bool fullscreen, unsigned displayFlags);

// "1024x768:32"
std::string GameModeString(int width, int height, int bits);

}  // namespace glozmu
