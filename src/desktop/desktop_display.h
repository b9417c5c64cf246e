// The X desktop's display modes, gamma ramp and screen saver. The module keeps its own X
// connection for the whole run, so the exit actions can give the desktop back even from a signal
// handler without touching GLUT's connection.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace glozmu {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits = 0;  // bits per pixel of the screen's depth (32 for depth 24)
};

// 256 entries per colour, as the engine computes them.
struct GammaRamp {
  std::array<uint16_t, 256> red{};
  std::array<uint16_t, 256> green{};
  std::array<uint16_t, 256> blue{};
};

// Every mode the display reports, in its order, duplicates included (modes that differ only in
// refresh rate). Empty without a display.
std::vector<DisplayMode> ListDisplayModes();

// The desktop's mode right now; what asking for a mode that does not exist gives.
DisplayMode CurrentDisplayMode();

// Mode number `index` of ListDisplayModes, or the current mode when there is no such number.
DisplayMode DisplayModeAt(int index);

// Reads the screen's ramp (first CRTC, resampled to 256 entries) and keeps every CRTC's own ramp
// for RestoreGammaRamp. False when the display has no ramp.
bool SaveGammaRamp(GammaRamp& saved);
// The screen's ramp now (first CRTC, resampled to 256 entries), without keeping it.
bool ReadGammaRamp(GammaRamp& ramp);
// Sets the ramp on every CRTC (resampled to each CRTC's size).
bool WriteGammaRamp(const GammaRamp& ramp);
// Gives back what SaveGammaRamp found, exactly.
void RestoreGammaRamp();
// Full screen through GLUT switches modes with VidMode; a RandR ramp change would make the server
// set the CRTC's RandR mode again and undo the switch, so the ramp goes through VidMode then.
void PreferVidModeGamma(bool prefer);

// Screen saver: true when it was on. Switches it off until RestoreScreenSaver.
bool SuspendScreenSaver();
void RestoreScreenSaver();
bool ScreenSaverOn();

}  // namespace glozmu
