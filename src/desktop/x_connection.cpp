/*
 * Opens the X connection when it is first asked for, keeps it in gXConnection and tells which
 * extensions its server has.
 */
#include "desktop/x_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

namespace glozmu {

XConnectionState gXConnection;

Display* DesktopConnection() {
  // A failed open leaves null here, so the next call tries again.
  if (gXConnection.display == nullptr) gXConnection.display = XOpenDisplay(nullptr);
  return gXConnection.display;
}

bool HasRandr12(Display* dpy) {
  int event = 0, error = 0, major = 0, minor = 0;
  // The version is asked only once the extension has answered; 1.1 fails, 1.2 and 2.0 pass.
  return XRRQueryExtension(dpy, &event, &error) && XRRQueryVersion(dpy, &major, &minor) &&
         (major > 1 || minor >= 2);
}

bool HasVidMode(Display* dpy) {
  int event = 0, error = 0;
  return XF86VidModeQueryExtension(dpy, &event, &error);
}

void ResetXConnection() {
  if (gXConnection.display != nullptr) XCloseDisplay(gXConnection.display);
  gXConnection = XConnectionState{};
}

}  // namespace glozmu
