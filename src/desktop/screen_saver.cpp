/*
 * Turns the X server's screen saver off by writing its own settings back with a timeout of 0, and
 * later writes the kept settings again. Both ways go through the shared desktop connection and
 * gScreenSaver. A restore therefore does nothing until a suspend has stored settings.
 */
#include "desktop/screen_saver.h"

#include <X11/Xlib.h>

#include "desktop/desktop_guardian.h"
#include "desktop/x_connection.h"

namespace glozmu {

ScreenSaverState gScreenSaver;

void ResetScreenSaver() { gScreenSaver = ScreenSaverState{}; }

namespace {

ScreenSaverSettings ReadSettings(Display* dpy) {
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  return {timeout, interval, blanking, exposures};
}

void WriteSettings(Display* dpy, const ScreenSaverSettings& settings) {
  XSetScreenSaver(dpy, settings.timeout, settings.interval, settings.preferBlanking, settings.allowExposures);
  // XSetScreenSaver only queues its request; XSync sends it and waits until the server has handled
  // it.
  XSync(dpy, False);
}

}  // namespace

bool ScreenSaverOn() {
  Display* dpy = DesktopConnection();
  return dpy != nullptr && ReadSettings(dpy).timeout != 0;
}

bool SuspendScreenSaver() {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr) return false;
  gScreenSaver.savedSettings = ReadSettings(dpy);
  gScreenSaver.saved = true;
  if (gScreenSaver.savedSettings.timeout == 0) return false;
  // The settings are kept first, then handed over, and only then changed on the server.
  GuardSavedState(GuardedPart::kScreenSaver);
  ScreenSaverSettings off = gScreenSaver.savedSettings;
  off.timeout = 0;
  WriteSettings(dpy, off);
  return true;
}

void RestoreScreenSaver() {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr || !gScreenSaver.saved) return;
  WriteSettings(dpy, gScreenSaver.savedSettings);
}

}  // namespace glozmu
