// The desktop modules' own X connection, apart from GLUT's: opened on first use and kept for the
// run, so that the desktop is read and given back without touching GLUT's state.
#pragma once

struct _XDisplay;  // Xlib's Display

namespace glozmu {

struct XConnectionState {
  _XDisplay* display = nullptr;
};
extern XConnectionState gXConnection;

// The connection to the display named in DISPLAY, opened on first use; null without a display.
_XDisplay* DesktopConnection();

// The extensions the desktop modules use: RandR 1.2 or later (per-CRTC modes and ramps), and
// VidMode (the screen-wide mode and ramp that GLUT's game mode switches).
bool HasRandr12(_XDisplay* display);
bool HasVidMode(_XDisplay* display);

// Closes the connection; the next use opens a new one.
void ResetXConnection();

}  // namespace glozmu
