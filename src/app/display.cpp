#include "app/display.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

#include "app/gl_capabilities.h"
#include "app/program.h"
#include "app/settings.h"
#include "core/exit_actions.h"
#include "core/rounding.h"
#include "desktop/display_modes.h"
#include "desktop/screen_saver.h"
#include "gl/display_state.h"
#include "gl/window_size.h"
#include "ui/launcher_window.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

void LeaveGameMode() { glutLeaveGameMode(); }

void ShowDisplayFailure(const char* firstLine, const std::string& mode) {
  ShowMessageBox(std::string(firstLine) + "\rPlease choose another mode in the Settings Screen.", mode,
                 MessageIcon::kWarning);
  EndProgram(0);
}

}  // namespace

std::string GameModeString(int width, int height, int bits) {
  return std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(bits);
}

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

void OpenDisplay(int width, int height, int bits, bool fullscreen, unsigned displayFlags) {
  glutInit(&gProgram.arguments.argc, gProgram.arguments.argv);
  // Closing the window must end through EndProgram, not freeglut's own exit().
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(displayFlags | GLUT_DOUBLE | GLUT_DEPTH);
  if (fullscreen) {
    const std::string mode = GameModeString(width, height, bits);
    // X lists 32 bits per pixel for depth 24, but freeglut matches the depth against the visuals.
    glutGameModeString(GameModeString(width, height, bits == 32 ? 24 : bits).c_str());
    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE))
      ShowDisplayFailure("This fullscreen mode is not supported by your video card.", mode);
    SaveDisplayMode();  // for the desktop guardian, should the player die in game mode
    glutEnterGameMode();
    if (!glutGameModeGet(GLUT_GAME_MODE_ACTIVE))
      ShowDisplayFailure("This fullscreen mode couldn't be initialized.", mode);
    RegisterExitAction(LeaveGameMode);
    gDisplay.windowed = false;
  } else {
    glutInitWindowSize(width, height);
    glutCreateWindow("glOZMU");
    gDisplay.windowed = true;
  }
  SetWindowSize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
  CheckGlCapabilities(gProgram.environment.hiddenExtensions);
  SuspendScreenSaver();
  RegisterExitAction(RestoreScreenSaver);
}

GammaRamp ComputeGammaRamp(float a) {
  const float g = float(double(a) * a + 0.5 * a + 0.5);
  GammaRamp ramp;
  for (int i = 0; i < 256; ++i) {
    const double v = 65535.0 * std::pow((i + 1) / 256.0, 1.0 / g) + 0.5;
    const uint16_t entry = static_cast<uint16_t>(std::clamp<int64_t>(Trunc(v), 0, 65535));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
  }
  return ramp;
}

void SetGamma(float a) {
  PreferVidModeGamma(!gDisplay.windowed);
  GammaRamp desktop;  // the desktop module keeps its own copy for RestoreGammaRamp
  SaveGammaRamp(desktop);
  WriteGammaRamp(ComputeGammaRamp(a));
  RegisterExitAction(RestoreGammaRamp);
}

}  // namespace glozmu
