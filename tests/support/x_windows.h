// Windows of the X display as a test sees them: found by title, waited for, and sent key presses
// as a user would type them.
#pragma once

#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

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

// What the player changes on a screen, read on a connection of the test's own.
struct ScreenState {
  int width = 0, height = 0;
  std::vector<uint16_t> red, green, blue;  // the first gamma ramp
  int saverTimeout = 0;
};

// The screen's mode (VidMode's view when it has one: game mode switches through it), first gamma
// ramp and screen-saver timeout.
ScreenState ReadScreen(const std::string& display);

}  // namespace glozmu::testing
