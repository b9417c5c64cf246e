// Windows of the X display as a test sees them: found by title, waited for, and sent key presses
// as a user would type them.
#pragma once

#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>

namespace glozmu::testing {

// The window below `window` (itself included) with exactly this title, or 0.
Window FindWindowNamed(Display* display, Window window, const char* title);

// Polls the display (null: $DISPLAY) until a window with this title exists.
bool WaitForWindow(const char* display, const char* title,
                   std::chrono::milliseconds deadline = std::chrono::seconds(30));

// Sends a key press and release to the window with that title on the display (null: $DISPLAY).
void PressKey(const char* display, const char* title, KeySym key);

// Asks the window with that title to close, as a window manager's close button does
// (WM_DELETE_WINDOW).
void CloseWindow(const char* display, const char* title);

}  // namespace glozmu::testing
