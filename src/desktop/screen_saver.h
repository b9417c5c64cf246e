// The X desktop's screen saver: switched off for the run and switched on again at its end.
#pragma once

#include <cstdint>

namespace glozmu {

// The server's screen-saver settings (XGetScreenSaver); a timeout of 0 means off.
struct ScreenSaverSettings {
  int32_t timeout = 0;
  int32_t interval = 0;
  int32_t preferBlanking = 0;
  int32_t allowExposures = 0;
};

struct ScreenSaverState {
  bool saved = false;  // SuspendScreenSaver has kept the settings
  ScreenSaverSettings savedSettings;
};
extern ScreenSaverState gScreenSaver;
void ResetScreenSaver();

// Keeps the settings and switches the screen saver off until RestoreScreenSaver; a screen saver
// that was on is handed to the desktop guardian. True when it was on.
bool SuspendScreenSaver();
void RestoreScreenSaver();
bool ScreenSaverOn();

}  // namespace glozmu
