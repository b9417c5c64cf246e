/*
 * Finds windows by walking the X tree from the root, sends them synthetic events and reads the
 * screen's settings. The functions that take a display name work on a connection opened for that
 * call, separate from the player's. They share only Xlib's error handler, which is set for the
 * whole process before connecting.
 */
#include "support/x_windows.h"

#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <cstring>

#include "support/child_process.h"

namespace glozmu::testing {
namespace {

// Windows come and go while a test walks the tree (the player starting, a launcher closing): a
// request about a window that has just gone must not end the test program, as Xlib's default
// handler would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

Display* OpenDisplay(const char* name) {
  XSetErrorHandler(IgnoreXError);
  return XOpenDisplay(name);
}

}  // namespace

// Depth-first search: the window's own title is checked before its children, and the first match
// ends the walk. A window that vanishes midway makes its requests fail, which counts as no match
// because IgnoreXError lets the program go on.
Window FindWindowNamed(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindowNamed(display, children[i], title);
    // Xlib allocates the child list, and leaves it null for a window without children.
    if (children) XFree(children);
  }
  return found;
}

bool WaitForWindow(const char* display, const char* title, std::chrono::milliseconds deadline) {
  Display* connection = OpenDisplay(display);
  if (connection == nullptr) return false;
  // The tree is walked anew at each poll, since the window may appear at any time.
  const bool found = WaitUntil(
      [&] { return FindWindowNamed(connection, DefaultRootWindow(connection), title) != 0; }, deadline);
  XCloseDisplay(connection);
  return found;
}

void PressKey(const char* display, const char* title, KeySym key) {
  Display* connection = OpenDisplay(display);
  // ASSERT_NE returns from this function alone; the calling test goes on unless it checks for a
  // fatal failure.
  ASSERT_NE(connection, nullptr);
  const Window window = FindWindowNamed(connection, DefaultRootWindow(connection), title);
  ASSERT_NE(window, 0u) << title;
  XKeyEvent event = {};
  event.type = KeyPress;
  event.display = connection;
  event.window = window;
  event.root = DefaultRootWindow(connection);
  // Key events carry keycodes, so the keysym is translated through this display's keyboard
  // mapping.
  event.keycode = XKeysymToKeycode(connection, key);
  event.same_screen = True;
  XSendEvent(connection, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
  // The same event serves for the release; only its type and the mask it is sent with differ.
  event.type = KeyRelease;
  XSendEvent(connection, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
  // Closing the connection also flushes the queued events to the server.
  XCloseDisplay(connection);
}

void CloseWindow(const char* display, const char* title) {
  Display* connection = OpenDisplay(display);
  ASSERT_NE(connection, nullptr);
  const Window window = FindWindowNamed(connection, DefaultRootWindow(connection), title);
  ASSERT_NE(window, 0u) << title;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  // Format 32 means the payload is read as longs, hence data.l below.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window, whatever events it selected.
  XSendEvent(connection, window, False, NoEventMask, &event);
  XCloseDisplay(connection);
}

ScreenState ReadScreen(const std::string& name) {
  ScreenState state;
  Display* dpy = OpenDisplay(name.c_str());
  // Without a display the result keeps its defaults: zero sizes and empty ramps.
  if (dpy == nullptr) return state;
  const int screen = DefaultScreen(dpy);
  state.width = DisplayWidth(dpy, screen);
  state.height = DisplayHeight(dpy, screen);
  int event = 0, error = 0, size = 0;
  if (XF86VidModeQueryExtension(dpy, &event, &error)) {
    // Game mode switches modes and sets the ramp through VidMode; the screen size does not follow.
    int dotClock = 0;
    XF86VidModeModeLine line{};
    if (XF86VidModeGetModeLine(dpy, screen, &dotClock, &line)) {
      state.width = line.hdisplay;
      state.height = line.vdisplay;
      // The mode line's private data is allocated by the library only when privsize is positive.
      if (line.privsize > 0) XFree(line.c_private);
    }
    if (XF86VidModeGetGammaRampSize(dpy, screen, &size) && size > 0) {
      // The ramps must have their full size first, because the call below writes size entries
      // through each pointer.
      for (std::vector<uint16_t>* colour : {&state.red, &state.green, &state.blue}) colour->resize(size);
      XF86VidModeGetGammaRamp(dpy, screen, size, state.red.data(), state.green.data(), state.blue.data());
    }
  } else if (XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy))) {
    // Without VidMode the ramp comes from the first CRTC through RandR, and width and height stay
    // as the display reported them.
    if (resources->ncrtc > 0) {
      if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(dpy, resources->crtcs[0])) {
        // The entries are copied out because XRRFreeGamma releases the arrays.
        state.red.assign(gamma->red, gamma->red + gamma->size);
        state.green.assign(gamma->green, gamma->green + gamma->size);
        state.blue.assign(gamma->blue, gamma->blue + gamma->size);
        XRRFreeGamma(gamma);
      }
    }
    XRRFreeScreenResources(resources);
  }
  int interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy, &state.saverTimeout, &interval, &blanking, &exposures);
  XCloseDisplay(dpy);
  return state;
}

}  // namespace glozmu::testing
