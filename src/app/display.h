// The launcher's outcome and the OpenGL display: GLUT window or game mode, the screen saver and
// the gamma ramp, each given back through an exit action.
#pragma once

#include <string>

#include "desktop/gamma_ramp.h"

namespace glozmu {

// Display flags of start-up: a stencil buffer on top of double buffering and depth.
constexpr unsigned kDisplayFlagsStencil = 32;

// Shows the launcher, stores its choices in the settings and opens the display. False when the
// launcher window could not be made (nothing was opened).
bool RunLauncher(unsigned displayFlags);

// Opens the GLUT window ("glOZMU") or game mode, runs the capability check and switches the
// screen saver off for the run. A game mode that cannot start ends the program with its message.
void OpenDisplay(int width, int height, int bits, bool fullscreen, unsigned displayFlags);

// "1024x768:32"
std::string GameModeString(int width, int height, int bits);

// Ramp for gamma choice value a: g = a² + 0.5 a + 0.5, entry i = 65535 × ((i + 1) / 256)^(1/g).
GammaRamp ComputeGammaRamp(float a);

// Saves the screen's ramp, sets the one for a and registers its restore.
void SetGamma(float a);

}  // namespace glozmu
