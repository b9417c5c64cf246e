#include "support/x_windows.h"

#include <cstring>

#include "support/child_process.h"

namespace glozmu::testing {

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
    if (children) XFree(children);
  }
  return found;
}

bool WaitForWindow(const char* display, const char* title, std::chrono::milliseconds deadline) {
  Display* connection = XOpenDisplay(display);
  if (connection == nullptr) return false;
  const bool found = WaitUntil(
      [&] { return FindWindowNamed(connection, DefaultRootWindow(connection), title) != 0; }, deadline);
  XCloseDisplay(connection);
  return found;
}

void PressKey(const char* display, const char* title, KeySym key) {
  Display* connection = XOpenDisplay(display);
  ASSERT_NE(connection, nullptr);
  const Window window = FindWindowNamed(connection, DefaultRootWindow(connection), title);
  ASSERT_NE(window, 0u) << title;
  XKeyEvent event = {};
  event.type = KeyPress;
  event.display = connection;
  event.window = window;
  event.root = DefaultRootWindow(connection);
  event.keycode = XKeysymToKeycode(connection, key);
  event.same_screen = True;
  XSendEvent(connection, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
  event.type = KeyRelease;
  XSendEvent(connection, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
  XCloseDisplay(connection);
}

void CloseWindow(const char* display, const char* title) {
  Display* connection = XOpenDisplay(display);
  ASSERT_NE(connection, nullptr);
  const Window window = FindWindowNamed(connection, DefaultRootWindow(connection), title);
  ASSERT_NE(window, 0u) << title;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(connection, window, False, NoEventMask, &event);
  XCloseDisplay(connection);
}

}  // namespace glozmu::testing
