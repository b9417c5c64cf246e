// Key presses sent to the player's windows through X, as a user would type them.
#pragma once

#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace glozmu::testing {

inline Window FindWindowNamed(Display* display, Window window, const char* name) {
  char* windowName = nullptr;
  if (XFetchName(display, window, &windowName) && windowName) {
    const bool match = std::strcmp(windowName, name) == 0;
    XFree(windowName);
    if (match) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindowNamed(display, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

// Sends a key press and release to the window with that title on the display (null: $DISPLAY).
inline void PressKey(const char* displayName, const char* windowName, KeySym key) {
  Display* display = XOpenDisplay(displayName);
  ASSERT_NE(display, nullptr);
  const Window window = FindWindowNamed(display, DefaultRootWindow(display), windowName);
  ASSERT_NE(window, 0u) << windowName;
  XKeyEvent event = {};
  event.type = KeyPress;
  event.display = display;
  event.window = window;
  event.root = DefaultRootWindow(display);
  event.keycode = XKeysymToKeycode(display, key);
  event.same_screen = True;
  XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
  event.type = KeyRelease;
  XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
  XCloseDisplay(display);
}

}  // namespace glozmu::testing
