// The X desktop's display modes: the list the launcher offers, and the mode in use before game
// mode, kept so that it can be switched back to should the player die in game mode.
#pragma once

#include <cstdint>
#include <vector>

namespace glozmu {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits = 0;  // bits per pixel of the screen's depth (32 for depth 24)
};

// A VidMode mode line and the viewport's corner: what GLUT's game mode switches away from.
struct VideoModeLine {
  int32_t dotClock = 0;
  int32_t hDisplay = 0, hSyncStart = 0, hSyncEnd = 0, hTotal = 0, hSkew = 0;
  int32_t vDisplay = 0, vSyncStart = 0, vSyncEnd = 0, vTotal = 0;
  int32_t flags = 0;
  int32_t viewportX = 0, viewportY = 0;
};

struct DisplayModesState {
  bool saved = false;  // SaveDisplayMode found a mode line
  VideoModeLine savedMode;
};
extern DisplayModesState gDisplayModes;
void ResetDisplayModes();

// Every mode the display reports, in its order, duplicates included (modes that differ only in
// refresh rate). Empty without a display.
std::vector<DisplayMode> ListDisplayModes();

// The desktop's mode right now; what asking for a mode that does not exist gives.
DisplayMode CurrentDisplayMode();

// Mode number `index` of ListDisplayModes, or the current mode when there is no such number.
DisplayMode DisplayModeAt(int index);

// Keeps the mode in use (through VidMode, which GLUT's game mode switches with) and hands it to
// the desktop guardian. False when the display has no VidMode.
bool SaveDisplayMode();
// Switches back to the kept mode and viewport, if the display still offers that mode.
void RestoreDisplayMode();

}  // namespace glozmu
