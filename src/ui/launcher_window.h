// The settings window shown before the show, on FLTK: display mode, full screen, texture quality
// and filtering, sound output and gamma. "Outta here!" and Escape end the program; "Let's trip!",
// Enter and the window manager's close start the show.
#pragma once

#include <string>
#include <vector>

#include "desktop/display_modes.h"

#include <FL/Fl_Menu_Item.H>

class Fl_Window;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Button;

namespace glozmu {

// What the user chose; indices as the combo boxes list them (-1 when nothing is selected).
struct LauncherChoices {
  bool fullscreen = false;
  int textureCompression = 0;
  int trilinearFilter = 0;
  int textureDepth = 0;
  int soundDriver = 0;
  int gammaChoice = 0;
  int modeIndex = -1;
};

// The window and its nine controls while it exists: the launcher's whole state.
struct LauncherWindow {
  Fl_Window* window = nullptr;
  Fl_Check_Button* fullscreen = nullptr;
  Fl_Check_Button* compression = nullptr;
  Fl_Check_Button* trilinear = nullptr;
  Fl_Choice* resolution = nullptr;
  Fl_Choice* texture = nullptr;
  Fl_Choice* sound = nullptr;
  Fl_Choice* gamma = nullptr;
  Fl_Button* trip = nullptr;  // "Let's trip!"
  Fl_Button* quit = nullptr;  // "Outta here!"
  bool closed = false;        // closed by anything but "Outta here!"
  LauncherChoices choices;    // stored when closed
  // The mode list as menu items of its own: FLTK's add() would merge equal texts and read '/' as a
  // submenu, but every mode must stay an item so that item index = mode number.
  std::vector<std::string> modeTexts;
  std::vector<Fl_Menu_Item> modeItems;
};

extern LauncherWindow gLauncher;

// Text of a mode in the resolution list: "800x600 / 32".
std::string ModeText(const DisplayMode& mode);

// Builds and shows the window with the display's modes; false when no window can be made.
bool BuildLauncherWindow(const std::vector<DisplayMode>& modes);

// Runs the window's event loop until it is closed and returns the stored choices. "Outta here!"
// ends the program. False when the window could not be made (after its message box).
bool RunLauncherWindow(const std::vector<DisplayMode>& modes, LauncherChoices& choices);

// Destroys the window and resets the launcher's state (tests build it more than once).
void DestroyLauncherWindow();

}  // namespace glozmu
