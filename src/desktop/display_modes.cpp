/*
 * Lists the display's modes through RandR, and keeps and restores the mode in use through VidMode.
 * SaveDisplayMode stores the mode line and viewport in gDisplayModes and then hands a copy to the
 * desktop guardian. RestoreDisplayMode works from gDisplayModes alone, so it serves the guardian
 * process as well, once that has adopted the copy.
 */
#include "desktop/display_modes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include "desktop/desktop_guardian.h"
#include "desktop/x_connection.h"

namespace glozmu {

DisplayModesState gDisplayModes;

void ResetDisplayModes() { gDisplayModes = DisplayModesState{}; }

namespace {

// Starts from the depth and replaces it with the storage size of the matching pixmap format, if
// the server lists one.
int BitsPerPixel(Display* dpy) {
  const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
  int count = 0;
  int bits = depth;
  if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    XFree(formats);
  }
  return bits;
}

// Compares every timing, since modes of equal size can differ only in refresh rate or sync.
bool SameMode(const XF86VidModeModeInfo& mode, const VideoModeLine& line) {
  return int32_t(mode.dotclock) == line.dotClock && mode.hdisplay == line.hDisplay &&
         mode.hsyncstart == line.hSyncStart && mode.hsyncend == line.hSyncEnd && mode.htotal == line.hTotal &&
         mode.hskew == line.hSkew && mode.vdisplay == line.vDisplay && mode.vsyncstart == line.vSyncStart &&
         mode.vsyncend == line.vSyncEnd && mode.vtotal == line.vTotal && int32_t(mode.flags) == line.flags;
}

// Leaves line untouched when it returns false.
bool ReadModeLine(Display* dpy, VideoModeLine& line) {
  const int screen = DefaultScreen(dpy);
  int dotClock = 0;
  XF86VidModeModeLine mode{};
  if (!HasVidMode(dpy) || !XF86VidModeGetModeLine(dpy, screen, &dotClock, &mode)) return false;
  // Xlib allocates the private part and leaves it to the caller to free; nothing here uses it.
  if (mode.privsize > 0) XFree(mode.c_private);
  line.dotClock = dotClock;
  line.hDisplay = mode.hdisplay;
  line.hSyncStart = mode.hsyncstart;
  line.hSyncEnd = mode.hsyncend;
  line.hTotal = mode.htotal;
  line.hSkew = mode.hskew;
  line.vDisplay = mode.vdisplay;
  line.vSyncStart = mode.vsyncstart;
  line.vSyncEnd = mode.vsyncend;
  line.vTotal = mode.vtotal;
  line.flags = int32_t(mode.flags);
  int x = 0, y = 0;
  XF86VidModeGetViewPort(dpy, screen, &x, &y);
  line.viewportX = x;
  line.viewportY = y;
  return true;
}

}  // namespace

std::vector<DisplayMode> ListDisplayModes() {
  std::vector<DisplayMode> modes;
  Display* dpy = DesktopConnection();
  if (dpy == nullptr) return modes;
  const int bits = BitsPerPixel(dpy);
  if (HasRandr12(dpy)) {
    if (XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy))) {
      for (int i = 0; i < resources->nmode; ++i)
        modes.push_back({int(resources->modes[i].width), int(resources->modes[i].height), bits});
      XRRFreeScreenResources(resources);
    }
  }
  // Without RandR 1.2 or any listed mode, the current mode becomes the only entry.
  if (modes.empty()) modes.push_back(CurrentDisplayMode());
  return modes;
}

DisplayMode CurrentDisplayMode() {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr) return {};
  const int screen = DefaultScreen(dpy);
  return {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), BitsPerPixel(dpy)};
}

// Negative numbers and numbers from the list's size upward fall back to the current mode.
DisplayMode DisplayModeAt(int index) {
  const std::vector<DisplayMode> modes = ListDisplayModes();
  if (index < 0 || static_cast<size_t>(index) >= modes.size()) return CurrentDisplayMode();
  return modes[static_cast<size_t>(index)];
}

bool SaveDisplayMode() {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr || !ReadModeLine(dpy, gDisplayModes.savedMode)) return false;
  gDisplayModes.saved = true;
  // Encodes gDisplayModes.savedMode as it stands, so the mode line must be filled in before this
  // call.
  GuardSavedState(GuardedPart::kDisplayMode);
  return true;
}

void RestoreDisplayMode() {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr || !gDisplayModes.saved) return;
  const VideoModeLine& saved = gDisplayModes.savedMode;
  const int screen = DefaultScreen(dpy);
  VideoModeLine now;
  // An unreadable current mode counts as switched. Size and dot clock decide the rest: the same
  // 1024x768 at another dot clock still needs switching back.
  const bool switched = !ReadModeLine(dpy, now) || now.hDisplay != saved.hDisplay ||
                        now.vDisplay != saved.vDisplay || now.dotClock != saved.dotClock;
  int count = 0;
  XF86VidModeModeInfo** modes = nullptr;
  if (switched && XF86VidModeGetAllModeLines(dpy, screen, &count, &modes)) {
    for (int i = 0; i < count; ++i) {
      // VidMode can only switch to a mode from its own list, so the saved line is looked up there.
      // If it is gone, the mode stays as it is.
      if (SameMode(*modes[i], saved)) {
        XF86VidModeSwitchToMode(dpy, screen, modes[i]);
        break;
      }
    }
    // Each mode's private part must be freed before the array that points to it, and both only
    // after the switch has used them.
    for (int i = 0; i < count; ++i)
      if (modes[i]->privsize > 0) XFree(modes[i]->c_private);
    XFree(modes);
  }
  // The viewport is put back even when no mode switch was needed.
  XF86VidModeSetViewPort(dpy, screen, saved.viewportX, saved.viewportY);
  XSync(dpy, False);
}

}  // namespace glozmu
