#include "app/launcher_choices.h"

#include "app/display.h"
#include "app/settings.h"
#include "desktop/display_modes.h"
#include "ui/launcher_window.h"

namespace glozmu {

bool RunLauncher(unsigned displayFlags) {
  LauncherChoices choices;
  if (!RunLauncherWindow(ListDisplayModes(), choices)) return false;
  gSettings.fullscreen = choices.fullscreen;
  gSettings.textureCompression = choices.textureCompression;
  gSettings.trilinearFilter = choices.trilinearFilter;
  gSettings.textureDepth = choices.textureDepth;
  gSettings.soundDriver = choices.soundDriver;
  gSettings.gammaChoice = choices.gammaChoice;
  // No selection (-1) gives the current desktop mode, as asking for a mode that does not exist does.
  const DisplayMode mode = DisplayModeAt(choices.modeIndex);
  gSettings.modeWidth = mode.width;
  gSettings.modeHeight = mode.height;
  gSettings.modeBits = mode.bits;
  OpenDisplay(gSettings.modeWidth, gSettings.modeHeight, gSettings.modeBits, gSettings.fullscreen,
              displayFlags);
  return true;
}

}  // namespace glozmu
